// Preview redraws of a long recorded job: a page reached from far away is brought to its
// start state by replaying the pages before it without drawing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "print/PrintDrv.h"
#include "print/PrintReplay.h"
#include "print/printers.h"

namespace {

// Runs `body` while a journal-like job of `pages` pages of 50 ruled rows is on preview.
template <class F>
void withJournal(int pages, F body)
{
    QTemporaryDir dir;
    auto& pr = printers::Printer();
    pr.SetSystemPrinters(false);
    pr.AddPdfPrinter(QStringLiteral("bench"), dir.filePath(QStringLiteral("bench.pdf")));
    pr.SetPrinterIndex(-1);
    TMWPrintObject p;
    p.ShowProgress = false;
    p.ShowPrintDialog = false;
    p.Preview = true;
    p.SetPaperSize(PAPER_A4);
    TMWPrintObject::setPreviewHook([&](TMWPrintObject& e) {
        body(e, *TMWPrintObject::Pages());
        e.SetCanvas(nullptr);
        return false;
    });
    p.Start();
    p.SetFontInfo(TFont{QStringLiteral("宋体"), 9, 0, 0});
    p.SetDetailTopBottom(1.0f, 10.8f);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            p.NewPage();
        for (int row = 0; row < 50; ++row) {
            const float y = 1.0f + row * 0.19f;
            p.WriteLine(0.6f, y, QStringLiteral("乙肝疫苗 批号2023%1").arg(row));
            p.WriteLine(3.0f, y, QStringLiteral("2024-01-%1").arg(row % 28 + 1));
            p.WriteLine(5.0f, y, QString::number(row * 10));
            p.DrawLine(0.5f, y + 0.18f, 7.8f, y + 0.18f, 1);
        }
    }
    p.Quit();
    TMWPrintObject::setPreviewHook(nullptr);
    pr.RemovePdfPrinters();
}

void drawAt(TMWPrintObject& e, TMWPages& doc, TImageCanvas& canvas, int page)
{
    canvas.Clear();
    e.SetCanvas(&canvas);
    e.PrintPage(*doc.Get(page), page);
}

// The last page of the job drawn right after the first one (the worst page move).
void BM_PreviewJumpToLastPage(benchmark::State& state)
{
    const int pages = int(state.range(0));
    withJournal(pages, [&](TMWPrintObject& e, TMWPages& doc) {
        const int ppi = TMWPrintObject::NormalPixelsPerInch();
        TImageCanvas canvas(QSize(int(8.3 * ppi), int(11.7 * ppi)), ppi, ppi);
        for (auto _ : state) {
            forgetReplayState();
            drawAt(e, doc, canvas, pages);
        }
    });
}
BENCHMARK(BM_PreviewJumpToLastPage)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// One page after the one before it, as the next-page button and printing draw.
void BM_PreviewNextPage(benchmark::State& state)
{
    withJournal(50, [&](TMWPrintObject& e, TMWPages& doc) {
        const int ppi = TMWPrintObject::NormalPixelsPerInch();
        TImageCanvas canvas(QSize(int(8.3 * ppi), int(11.7 * ppi)), ppi, ppi);
        int page = 1;
        for (auto _ : state) {
            drawAt(e, doc, canvas, page);
            page = page % doc.Count() + 1;
        }
    });
}
BENCHMARK(BM_PreviewNextPage)->Unit(benchmark::kMillisecond);

}  // namespace
