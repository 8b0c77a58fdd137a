#pragma once
// Shared set-up of the print engine tests: a PDF file printer in a temporary folder (the
// CUPS queues hidden), the scripted ui, and a preview that captures the recorded pages.
#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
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

// A rule of a recorded page, in inches from the page's top left.
struct PageRule {
    double x1, y1, x2, y2;
};
// The rules of a recorded page: its Line commands, as describePage writes them.
std::vector<PageRule> pageRules(const QStringList& page);

// A form's printed file against the rules its pages recorded: words whose box a rule runs
// through, pairs of words whose boxes overlap, and rules that the page rendered at 300 dpi shows
// without ink somewhere along them (where a text's box was painted over them).
struct FormFaults {
    QStringList overRules, overlapping, brokenRules;
    int words = 0, rules = 0;  // how many were looked at
};
// turned: the file holds landscape pages turned a quarter onto portrait sheets, as the queue
// prints them; words are then checked against the rules only.
FormFaults formFaults(const QString& pdf, const std::vector<QStringList>& recordedPages, bool turned = false);
// Expects no fault, and some text read back.
void expectNoFormFaults(const QString& pdf, const std::vector<QStringList>& recordedPages, bool turned = false);

// Texts as long as the forms meet: the two longest vaccine names of the shipped list
// (assets/ztyep.sql) and long names of real vaccines; the longest maker; a 13-character batch number.
namespace longtexts {
QStringList vaccineNames();
inline const QString kMaker = QStringLiteral("北京民海生物科技有限公司");
inline const QString kBatch = QStringLiteral("2023120801234");
}  // namespace longtexts

// Jobs go to the system's print queue "PDF" (cups-pdf, set up by tests/print/cups-env.sh),
// selected as the printer; false when there is no such queue.
bool printToQueue();
// A job title no other job has; cups-pdf names its file after it.
QString uniqueJobTitle();
// The file cups-pdf wrote for the job of a title, once complete; empty when none is after timeoutMs.
QString waitForQueueOutput(const QString& title, int timeoutMs = 60000);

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
    // As capturePreview, and the preview then prints: the pages are kept and printed.
    void captureAndPrint(TMWPrintObject& p);
    // Runs print, which prints a job of p, with its pages kept, to the PDF file, or through the
    // print queue (printToQueue first); the printed file, empty when the queue wrote none in 60 s.
    QString printForm(TMWPrintObject& p, bool queue, const std::function<void()>& print);

    QTemporaryDir dir;
    ui::ScriptedBackend ui;
    std::vector<QStringList> shown;  // pages seen by the captured preview
    bool previewResult = true;
};
