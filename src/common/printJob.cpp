/*
 * Readies the print object for a job and each of its pages, and stores two print choices in the
 * settings file. startJob sets the properties, starts the engine and then lays out the first page
 * through printPageSetup.
 */
#include "common/printJob.h"

#include "db/myinifiles.h"

namespace printjob {

bool startJob(TMWPrintObject& p, bool preview, double BottomMargin, TPrinterOrientation orientation)
{
    p.StartPercent = P3_Seventy;
    p.Preview = preview;
    p.ShowPrintDialog = false;
    p.SetPaperSize(PAPER_A4);
    p.SetOrientation(orientation);
    if (!p.Start())
        return false;
    printPageSetup(p, BottomMargin);
    return true;
}

void printPageSetup(TMWPrintObject& p, double BottomMargin)
{
    const float bottom = float(BottomMargin);
    p.SetMeasure(mtInches);
    TFont font{QStringLiteral("Times New Roman"), 10, 0, clBlack};
    p.SetFontInfo(font);
    p.SetMargins(0.5f, bottom, 0.5f, 8.0f);
    // The detail area's top depends on the line height of the 16-point bold font, so that font is
    // set just for measuring; without the save and restore the page would go on in it. With h =
    // 0.25 and bottom = 10.5 the detail area runs from 1.125 to 10.
    p.SaveCurrentFont();
    font.Size = 16;
    font.Style = fsBold;
    p.SetFontInfo(font);
    const float h = p.GetLineHeightInches();
    p.SetDetailTopBottom(2 * h + 0.625f, bottom - 0.5f);
    p.RestoreCurrentFont();
    // The engine keeps one page-number setting and page numbering stays off; both calls are kept
    // so every window leaves the engine in the same state.
    p.SetPageNumberInfo(0.5f, QStringLiteral("Page %d"), 2, true, TFont{QStringLiteral("Times New Roman"), 8, 0, clBlack});
    p.SetPageNumberInfo(bottom - 0.1f, QStringLiteral("page %d"), 2, false, TFont{QStringLiteral("Arial"), 10, 0, clBlue});
}

void writePreviewChoice(bool on)
{
    settings::update(nullptr, [on](TMyIniFile& ini) { settings::writeCupreewCheck(ini, on); });
}

void writeTableLinesChoice(bool on)
{
    settings::update(nullptr, [on](TMyIniFile& ini) { settings::writeXingtol(ini, on); });
}

}  // namespace printjob
