#pragma once
// Shared set-up of the print engine tests: a PDF file printer in a temporary folder (the
// CUPS queues hidden), the scripted ui, and a preview that captures the recorded pages.
#include <gtest/gtest.h>

#include <QProcess>
#include <ostream>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "print/PrintDrv.h"
#include "print/printers.h"
#include "support/scriptedui.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// One command as text, values rounded to 0.01 in, for comparing recorded lists.
QString describe(const TMWPrintCommand& c);
QStringList describePage(const TMWPageList& page);

// A text that pdftotext -bbox found, in points from the page's top left.
struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
    int page;
};

struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;  // points, of the first page
};

PdfInfo pdfInfo(const QString& path);
std::vector<PdfWord> pdfWords(const QString& path);
// Runs a tool with a bounded wait; its standard output, empty on failure.
QString runTool(const QString& program, const QStringList& args, int timeoutMs = 30000);

// Length in inches of a horizontal rule at y, from x1 to x2, that page 1 of the rendered file
// shows no ink on: where a text's box was painted over it.
double ruleGap(const QString& pdf, double y, double x1, double x2);

// Jobs go to this PDF file alone: the system's print queues are hidden and the file is the one
// printer, selected as the default.
void printOnlyTo(const QString& pdfFile);
// The system's queues back, the PDF file printers gone.
void restorePrinters();

class PrintTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Jobs of a new print object go to this file.
    QString pdfPath() const { return dir.filePath(QStringLiteral("out.pdf")); }
    // A4 portrait, no preview, no print dialog, no progress: the windows' job settings.
    void setUpJob(TMWPrintObject& p, PaperSizes paper = PAPER_A4, TPrinterOrientation o = poPortrait);
    // Records with the preview on; the hook keeps every page's commands as text.
    void capturePreview(TMWPrintObject& p);

    QTemporaryDir dir;
    ui::ScriptedBackend ui;
    std::vector<QStringList> shown;  // pages seen by the captured preview
    bool previewResult = true;
};
