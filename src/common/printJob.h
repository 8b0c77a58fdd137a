#pragma once
// How every printing window prepares a job on its print object, the page set-up they share,
// and the main window's two stored print choices.
#include "print/PrintDrv.h"

namespace printjob {

// The bottom of the printed area (inches from the top edge) that the main window's notes use.
inline constexpr double kNoteBottomMargin = 10.5;

// Sets the job's properties (preview zoom 70 per cent, preview as chosen, no print dialog, A4,
// the given orientation), starts the job and runs printPageSetup. False when the job could not
// start (no printer: the engine has said so) and nothing further is to be done.
bool startJob(TMWPrintObject& p, bool preview, double BottomMargin, TPrinterOrientation orientation = poPortrait);

// Inches, the base font, the margins and the detail area of a page. Called right after a
// successful start and again after every new page a page routine opens.
void printPageSetup(TMWPrintObject& p, double BottomMargin);

// "打印预览" (cuku/cupreewCheck) and "打印表格线" (prins/xingtol): each write opens the
// settings file, stores the value and writes the file back; the file class's errors pass through.
void writePreviewChoice(bool on);
void writeTableLinesChoice(bool on);

}  // namespace printjob
