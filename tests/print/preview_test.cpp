// The preview window and the progress window, driven on the offscreen platform: zoom steps,
// page moves by buttons, keys and the page edit, printing from the preview, the cancel
// question, and windows that leave nothing behind.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "print/PrintDr1Preview.h"
#include "print/PrintDr2.h"
#include "print/printers.h"
#include "replay_fixture.h"

namespace {

// Real scale factors by index of the zoom list. They are smaller than the labels, except for the
// last: "60 %" draws at 0.52 and "100 %" at 1.0.
const double kZoom[5] = {0.52, 0.64, 0.78, 0.94, 1.0};

// Finds a child widget by object name and type. It uses EXPECT because googletest's ASSERT macros
// work only in functions that return void; a missing child is therefore recorded with its name and
// null is returned.
template <class T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Counts the widgets of type T that still exist, hidden ones included, so a window that was merely
// hidden at the end of a job shows up as left behind.
template <class T>
int livingWidgets()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<T*>(w) != nullptr;
    return n;
}

// Gives the visible progress window, or null. A bar that exists but is hidden counts as not shown,
// which is how the tests notice it going away and coming back.
TPrintBarForm* shownBar()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<TPrintBarForm*>(w); b && b->isVisible())
            return b;
    return nullptr;
}

// Lists the words of a PDF as "page:word". The page is the sheet in the file, not the page of the
// document: page 2 printed first reads "1:PAGE2".
QStringList pdfTexts(const QString& path)
{
    QStringList out;
    for (const PdfWord& w : pdfWords(path))
        out << QStringLiteral("%1:%2").arg(w.page).arg(w.text);
    return out;
}

}  // namespace

// Fixture for jobs that open real preview and progress windows. A test records pages with
// record(), then hands quitWith() a function that works the window while Quit() is showing it;
// shownPage() and enabledButtons() read the state back from what the window displays.
class PreviewTest : public ReplayTest {
public:
    void SetUp() override
    {
        ReplayTest::SetUp();
        // The hooks are static, so they apply to the print objects of a test as a group and have
        // to be in place before a job starts.
        TMWPrintObject::setPreviewHook(ShowPreviewForm);
        TMWPrintObject::setProgressFactory(CreatePrintBarForm);
        TMWPrintObject::setPrintDialogHook(SetPrintOptions);
    }

    // A job of `pages` pages with the preview on; page k carries "PAGEk" k inches from the left.
    void record(TMWPrintObject& p, int pages, Percentages start = P6_Full)
    {
        setUpJob(p);
        p.Preview = true;
        p.StartPercent = start;
        // A failed assertion leaves just this helper, not the calling test, which goes on with a
        // job that did not start.
        ASSERT_TRUE(p.Start());
        p.SetFontInfo(songti(14));
        // Start() has already opened page 1, so NewPage() is called from the second page on.
        // Calling it for k = 1 as well would put a blank page in front.
        for (int k = 1; k <= pages; ++k) {
            if (k > 1)
                p.NewPage();
            // The distance from the left edge encodes the page number, and shownPage() relies on
            // it: page 2 has its text 2 in from the left, 1 in from the top.
            p.WriteLine(float(k), 1.0f, QStringLiteral("PAGE%1").arg(k));
        }
    }

    // Ends the job; while the preview is shown, `drive` works it, then it is closed.
    bool quitWith(TMWPrintObject& p, const std::function<void(TPreviewForm&)>& drive)
    {
        // The handler is registered before Quit() because the preview opens inside that call. It
        // holds drive by reference, which is fine as Quit() returns before drive goes out of
        // scope.
        ui.onDialog([&](QDialog* d) {
            auto* form = qobject_cast<TPreviewForm*>(d);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            // An application-modal window blocks input to windows that are not its children. The
            // progress window opened from the preview is tested under this condition.
            form->setWindowModality(Qt::ApplicationModal);  // as a modal run shows it
            form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            drive(*form);
            // drive may have closed the window itself, as the Esc test does; then there is nothing
            // left to click.
            if (form->isVisible())
                child<QPushButton>(*form, "CloseBtn")->click();
            return form->result();
        });
        return p.Quit();
    }

    // The page the window shows, told by where its "PAGEk" text is; 0 for none or several.
    static int shownPage(TPreviewForm& f)
    {
        const QImage& img = *f.GetCurrentPage()->Canvas()->Image();
        // The zoom is worked out from the width of the page widget, taking the page as 8.3 in
        // wide, so the function does not depend on what the zoom list claims.
        const double zoom = f.GetCurrentPage()->width() / (8.3 * TMWPrintObject::NormalPixelsPerInch());
        int found = 0;
        // Looks at a box of 0.6 x 0.25 in at each whole inch. The boxes are 1 in apart and do not
        // overlap. Pages beyond 6 are not looked for and would read as 0.
        for (int k = 1; k <= 6; ++k) {
            const QRect box(px(k, zoom), px(1.0, zoom), px(0.6, zoom), px(0.25, zoom));
            if (!inkBox(img, box).isEmpty()) {
                // Ink in a second box means that two pages were drawn over each other, for
                // instance when the canvas was not cleared between them.
                if (found)
                    return 0;
                found = k;
            }
        }
        return found;
    }

    // One digit per button in the order first, previous, next, last, with 1 for enabled. Page one
    // of several gives "0011", a middle page "1111" and the last page "1100".
    static QString enabledButtons(TPreviewForm& f)
    {
        QString s;
        for (const QToolButton* b : {child<QToolButton>(f, "FirstPage"), child<QToolButton>(f, "PrevPage"), child<QToolButton>(f, "NextPage"), child<QToolButton>(f, "LastPage")})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

TEST_F(PreviewTest, OpensAtItsStartZoomOnPageOne)
{
    TMWPrintObject p;
    record(p, 3, P3_Seventy);
    const bool ok = quitWith(p, [&](TPreviewForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("打印上机卡预览："));
        EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(child<QPushButton>(f, "CloseBtn")->text(), QStringLiteral("关闭(&C)"));
        EXPECT_EQ(child<QPushButton>(f, "PrintBtn")->text(), QStringLiteral("打印"));
        EXPECT_EQ(child<QLabel>(f, "ZoomLabel")->text(), QStringLiteral("百分比（%）："));
        EXPECT_EQ(child<QPushButton>(f, "CloseBtn")->toolTip(), QStringLiteral("close preview"));
        EXPECT_EQ(child<QPushButton>(f, "PrintBtn")->toolTip(), QStringLiteral("print report"));
        EXPECT_EQ(child<QToolButton>(f, "NextPage")->toolTip(), QStringLiteral("next page"));
        QStringList zooms;
        for (int i = 0; i < child<QComboBox>(f, "ZoomFactor")->count(); ++i)
            zooms << child<QComboBox>(f, "ZoomFactor")->itemText(i);
        EXPECT_EQ(zooms, (QStringList{"60 %", "70 %", "80 %", "90 %", "100 %"}));

        EXPECT_EQ(child<QComboBox>(f, "ZoomFactor")->currentText(), QStringLiteral("70 %"));
        const int ppi = TMWPrintObject::NormalPixelsPerInch();
        // The page size is rounded while the font resolution below is cut off. At 96 pixels per
        // inch, 0.64 * 96 * 8.3 = 509.95 gives a width of 510, but 0.64 * 96 = 61.44 gives 61.
        EXPECT_EQ(f.GetCurrentPage()->size(), QSize(int(std::lround(0.64 * ppi * 8.3)), int(std::lround(0.64 * ppi * 11.7))));
        EXPECT_EQ(f.GetCurrentPage()->Canvas()->FontPixelsPerInch(), int(0.64 * ppi));
        EXPECT_FLOAT_EQ(p.GetScale(), 0.64f);
        // GetWidth() and GetHeight() describe the page at full size, so the zoom of 0.64 does not
        // enter here. At 96 pixels per inch the width is 796.
        EXPECT_EQ(f.GetWidth(), int(8.3f * float(ppi)));
        EXPECT_EQ(f.GetHeight(), int(11.7f * float(ppi)));
        EXPECT_EQ(child<QLineEdit>(f, "PgNumb")->text(), QStringLiteral("1"));
        EXPECT_EQ(enabledButtons(f), QStringLiteral("0011"));
        EXPECT_EQ(child<QToolButton>(f, "LastPage")->toolTip(), QStringLiteral("last page (3)"));
        auto* panel = f.findChild<QLabel*>(QStringLiteral("StatusPanel1"));
        // An assertion inside the lambda ends just the lambda; quitWith() then still closes the
        // window.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->text(), QStringLiteral("共　：3页"));
        EXPECT_EQ(panel->width(), 150);
        EXPECT_EQ(shownPage(f), 1);
        EXPECT_EQ(PreviewForm(), &f);
    });
    EXPECT_FALSE(ok) << "its own buttons close it without an OK result";
    EXPECT_EQ(PreviewForm(), nullptr);
    // p is still alive here, so it is the end of the job that destroys the window, not the
    // destructor of the print object.
    EXPECT_EQ(livingWidgets<TPreviewForm>(), 0);
    EXPECT_EQ(TMWPrintObject::Pages(), nullptr);
    // Closing the preview without pressing print writes no file, although the job was recorded in
    // full.
    EXPECT_FALSE(QFile::exists(pdfPath()));
}

TEST_F(PreviewTest, ZoomStepsFollowTheZoomTable)
{
    TMWPrintObject p;
    record(p, 2);
    quitWith(p, [&](TPreviewForm& f) {
        QComboBox* zoom = child<QComboBox>(f, "ZoomFactor");
        const int ppi = TMWPrintObject::NormalPixelsPerInch();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            zoom->setCurrentIndex(i);
            // In Qt, setCurrentIndex() does not emit activated(), which stands for a choice by the
            // user. The signal is sent by hand so that the form reacts as it would to a click.
            emit zoom->activated(i);
            EXPECT_EQ(f.GetCurrentPage()->width(), int(std::lround(kZoom[i] * ppi * 8.3)));
            EXPECT_EQ(f.GetCurrentPage()->height(), int(std::lround(kZoom[i] * ppi * 11.7)));
            EXPECT_EQ(f.GetCurrentPage()->Canvas()->FontPixelsPerInch(), int(kZoom[i] * ppi));
            EXPECT_FLOAT_EQ(p.GetScale(), float(kZoom[i]));
            EXPECT_EQ(shownPage(f), 1);
        }
        struct Step {
            int from;
            char key;
            int to;
        };
        // The first two steps try the ends of the list, where + at 4 and - at 0 must stay put
        // instead of wrapping round; the others move by one entry.
        const Step steps[] = {{4, '+', 4}, {0, '-', 0}, {1, '+', 2}, {3, '-', 2}, {2, '+', 3}};
        // Leaves page 1 before zooming. On page 1, a zoom that jumped back to the start would go
        // unnoticed.
        f.NextPageClick();
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(1, s.key) + " from " + std::to_string(s.from));
            zoom->setCurrentIndex(s.from);
            emit zoom->activated(s.from);
            // The key goes to the form, not to the zoom list, so the form has to change the list's
            // index itself.
            QTest::keyClick(&f, s.key);
            EXPECT_EQ(zoom->currentIndex(), s.to);
            EXPECT_EQ(f.GetCurrentPage()->width(), int(std::lround(kZoom[s.to] * ppi * 8.3)));
            EXPECT_EQ(shownPage(f), 2) << "a zoom keeps the page";
        }
    });
}

TEST_F(PreviewTest, PagesMoveByButtonsAndKeys)
{
    TMWPrintObject p;
    record(p, 3);
    quitWith(p, [&](TPreviewForm& f) {
        struct Move {
            const char* name;
            std::function<void()> act;
            int page;
            const char* buttons;  // first, previous, next, last enabled
        };
        // The moves form one walk and each starts where the one before ended: 1, 2, 3, 3, 1, 1, 3,
        // 2, 1, 2, 3, 2. Adding or reordering an entry changes the expected page of those after
        // it.
        const std::vector<Move> moves = {
            {"next", [&] { child<QToolButton>(f, "NextPage")->click(); }, 2, "1111"},
            {"next again", [&] { child<QToolButton>(f, "NextPage")->click(); }, 3, "1100"},
            {"next on the last", [&] { child<QToolButton>(f, "NextPage")->click(); }, 3, "1100"},
            {"first", [&] { child<QToolButton>(f, "FirstPage")->click(); }, 1, "0011"},
            {"previous on the first", [&] { child<QToolButton>(f, "PrevPage")->click(); }, 1, "0011"},
            {"last", [&] { child<QToolButton>(f, "LastPage")->click(); }, 3, "1100"},
            {"previous", [&] { child<QToolButton>(f, "PrevPage")->click(); }, 2, "1111"},
            {"page down goes back", [&] { QTest::keyClick(&f, Qt::Key_PageDown); }, 1, "0011"},
            {"page up goes forward", [&] { QTest::keyClick(&f, Qt::Key_PageUp); }, 2, "1111"},
            {"page up from the zoom list", [&] { QTest::keyClick(child<QComboBox>(f, "ZoomFactor"), Qt::Key_PageUp); }, 3, "1100"},
            {"page down from the page edit", [&] { QTest::keyClick(child<QLineEdit>(f, "PgNumb"), Qt::Key_PageDown); }, 2, "1111"},
        };
        for (const Move& m : moves) {
            SCOPED_TRACE(m.name);
            m.act();
            EXPECT_EQ(f.CurrentPage, m.page);
            EXPECT_EQ(child<QLineEdit>(f, "PgNumb")->text(), QString::number(m.page));
            // The page is checked by its pixels as well as by CurrentPage, so a number that moves
            // on without a redraw is caught.
            EXPECT_EQ(shownPage(f), m.page);
            EXPECT_EQ(enabledButtons(f), QLatin1String(m.buttons));
            EXPECT_EQ(TMWPrintObject::Pages()->FromPage(), m.page) << "printing starts at the page shown";
        }
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible()) << "Esc presses the close button";
    });
}

TEST_F(PreviewTest, PageEditTakesDigitsAndClampsToTheDocument)
{
    TMWPrintObject p;
    record(p, 3);
    quitWith(p, [&](TPreviewForm& f) {
        QLineEdit* edit = child<QLineEdit>(f, "PgNumb");
        // Widgets have keyboard focus only in the active window. Without this, leaving the edit
        // would send no focus-out event and the typed number would not be applied.
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        struct Typed {
            const char* keys;
            int page;
            QString shown;
        };
        // Numbers outside the document are pulled to the nearest page: with three pages, 9 becomes
        // 3 and 0 becomes 1. Letters and signs are dropped, so "a2b" reads as 2, and an empty edit
        // leads to page 1.
        const Typed cases[] = {
            {"9", 3, "3"}, {"0", 1, "1"}, {"a2b", 2, "2"}, {"", 1, "1"}, {"-+3", 3, "3"},
        };
        for (const Typed& t : cases) {
            SCOPED_TRACE(t.keys);
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, QString::fromLatin1(t.keys));
            QTest::keyClick(edit, Qt::Key_Return);  // moves the focus on, which applies the edit
            EXPECT_FALSE(edit->hasFocus());
            EXPECT_EQ(edit->text(), t.shown);
            EXPECT_EQ(f.CurrentPage, t.page);
            EXPECT_EQ(shownPage(f), t.page);
        }
        // Clamping and filtering happen without a message; the error box is kept for text that
        // cannot be converted.
        EXPECT_TRUE(ui.messages.empty());
        // A number too large for a page number is refused and the page stays.
        edit->setFocus();
        // Eleven digits exceed the largest 32-bit integer, 2147483647, so the conversion fails
        // before any clamping. The page stays at 3, where the last typed case left it, and the
        // edit is set back to match.
        edit->setText(QStringLiteral("99999999999"));
        f.PgNumbExit();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Error in page number.\n'99999999999' is not a valid integer value")});
        EXPECT_EQ(f.CurrentPage, 3);
        EXPECT_EQ(edit->text(), QStringLiteral("3"));
    });
}

TEST_F(PreviewTest, UpAndDownScrollTheLongPage)
{
    TMWPrintObject p;
    record(p, 1);
    quitWith(p, [&](TPreviewForm& f) {
        QScrollBar* v = child<QScrollArea>(f, "PreviewPane")->verticalScrollBar();
        // Without enough room to scroll, the steps of 10 below would be cut off and the exact
        // values would mean nothing.
        ASSERT_GT(v->maximum(), 30) << "the page at 100 % is longer than the window";
        // The scrolled area is 30 pixels taller than the page, so the page does not fill it from
        // edge to edge.
        EXPECT_EQ(child<QWidget>(f, "PreviewArea")->height(), f.GetCurrentPage()->height() + 30);
        QTest::keyClick(&f, Qt::Key_Down);
        EXPECT_EQ(v->value(), 10);
        QTest::keyClick(&f, Qt::Key_Down);
        EXPECT_EQ(v->value(), 20);
        QTest::keyClick(&f, Qt::Key_Up);
        EXPECT_EQ(v->value(), 10);
        QTest::keyClick(&f, Qt::Key_Up);
        EXPECT_EQ(v->value(), 0) << "below 11 goes to the top";
        // Starting 4 short of the end, a step of 10 would overshoot; the position has to stop at
        // the maximum.
        v->setValue(v->maximum() - 4);
        QTest::keyClick(&f, Qt::Key_Down);
        EXPECT_EQ(v->value(), v->maximum());
        // Narrower than the box: the page stands in the middle.
        const int box = child<QScrollArea>(f, "PreviewPane")->viewport()->width();
        // Whether the page is narrower than the window depends on the platform's pixels per inch,
        // so the centring is checked only where it applies.
        if (f.GetCurrentPage()->width() < box) {
            EXPECT_EQ(f.GetCurrentPage()->x(), (box - f.GetCurrentPage()->width()) / 2);
        }
    });
}

TEST_F(PreviewTest, ScrollBarsShowOnlyWhereThePageDoesNotFit)
{
    TMWPrintObject p;
    record(p, 2, P2_Sixty);
    quitWith(p, [&](TPreviewForm& f) {
        QScrollArea* box = child<QScrollArea>(f, "PreviewPane");
        QComboBox* zoom = child<QComboBox>(f, "ZoomFactor");
        // The preview opens maximized. It returns to the normal state first so that the sizes set
        // below take effect.
        f.setWindowState(Qt::WindowNoState);
        struct Case {
            int zoom;  // entry of the zoom list
            QSize window;
            bool across, down;  // scroll bars shown
        };
        // In this order: each window size follows one whose bars differ.
        const Case cases[] = {
            {0, {700, 900}, false, false}, {0, {900, 500}, false, true}, {0, {700, 900}, false, false},
            {4, {700, 500}, true, true},   {4, {700, 1300}, true, false}, {4, {1000, 1300}, false, false},
            {0, {620, 460}, false, true},  {0, {700, 900}, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << zoom->itemText(c.zoom).toStdString() << " " << c.window.width() << "x"
                                            << c.window.height());
            // The zoom is touched only when it differs. Cases that share a zoom therefore test
            // that resizing alone brings the scroll bars up to date.
            if (zoom->currentIndex() != c.zoom) {
                zoom->setCurrentIndex(c.zoom);
                emit zoom->activated(c.zoom);
            }
            f.resize(c.window);
            // A resize can show or hide a bar, which changes the viewport and posts further layout
            // events, so one pass may not be enough to settle.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(box->horizontalScrollBar()->isVisible(), c.across);
            EXPECT_EQ(box->verticalScrollBar()->isVisible(), c.down);
            // The viewport is measured after the bars have settled, since a vertical bar takes
            // width away from it. A page that is narrower stands in the middle; otherwise it
            // starts 5 pixels from the left.
            const int viewport = box->viewport()->width();
            if (f.GetCurrentPage()->width() < viewport)
                EXPECT_EQ(f.GetCurrentPage()->x(), (viewport - f.GetCurrentPage()->width()) / 2);
            else
                EXPECT_EQ(f.GetCurrentPage()->x(), 5);
        }
    });
}

TEST_F(PreviewTest, PrintingFromThePreviewStartsAtThePageShown)
{
    TMWPrintObject p;
    record(p, 3, P4_Eighty);
    quitWith(p, [&](TPreviewForm& f) {
        child<QToolButton>(f, "NextPage")->click();
        child<QPushButton>(f, "PrintBtn")->click();
        // Page 2 of 3 is showing, so pages 2 and 3 are printed and become sheets 1 and 2 of the
        // file.
        EXPECT_EQ(pdfInfo(pdfPath()).pages, 2);
        EXPECT_EQ(pdfTexts(pdfPath()), (QStringList{"1:PAGE2", "2:PAGE3"}));
        // The preview goes on at its zoom, on its page.
        EXPECT_FLOAT_EQ(p.GetScale(), 0.78f);
        // Printing needs a canvas on the printer for a while. Afterwards the job must draw on the
        // preview page again, or turning pages would go to the wrong target.
        EXPECT_EQ(p.Canvas(), f.GetCurrentPage()->Canvas());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Going back to page 1 moves the start of the print range too, which is why the dialog
        // below opens with 1 to 3.
        child<QToolButton>(f, "FirstPage")->click();
        EXPECT_EQ(shownPage(f), 1);

        // With the print dialog: its range is printed.
        QFile::remove(pdfPath());
        p.ShowPrintDialog = true;
        // Set while the preview's own handler is still running. It serves a single dialog, the
        // print dialog that the next click opens.
        ui.onDialog([](QDialog* d) {
            auto* dlg = qobject_cast<QPrintDialog*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            EXPECT_EQ(dlg->minPage(), 1);
            EXPECT_EQ(dlg->maxPage(), 3);
            EXPECT_EQ(dlg->fromPage(), 1);
            EXPECT_EQ(dlg->toPage(), 3);
            dlg->setPrintRange(QAbstractPrintDialog::PageRange);
            dlg->setFromTo(2, 2);
            // The paper and orientation chosen there become the job's.
            dlg->printer()->setPageSize(QPageSize(QPageSize::A5));
            dlg->printer()->setPageOrientation(QPageLayout::Landscape);
            return int(QDialog::Accepted);
        });
        child<QPushButton>(f, "PrintBtn")->click();
        EXPECT_EQ(pdfTexts(pdfPath()), QStringList{"1:PAGE2"});
        // The chosen range is stored in the document and outlasts the print run.
        EXPECT_EQ(TMWPrintObject::Pages()->FromPage(), 2);
        EXPECT_EQ(TMWPrintObject::Pages()->ToPage(), 2);
        EXPECT_EQ(p.PaperSize(), PAPER_A5);
        EXPECT_EQ(p.Orientation(), poLandscape);
        const PdfInfo a5 = pdfInfo(pdfPath());
        // A5 on its side is 210 x 148 mm, about 595 x 420 points. The width equals that of upright
        // A4, so it is the height that proves the paper changed.
        EXPECT_NEAR(a5.width, 595, 1);
        EXPECT_NEAR(a5.height, 420, 1);

        // A cancelled dialog prints nothing.
        QFile::remove(pdfPath());
        child<QPushButton>(f, "PrintBtn")->click();  // no handler left: the dialog is cancelled
        EXPECT_FALSE(QFile::exists(pdfPath()));
        // The three dialogs are the preview, the accepted print dialog and the cancelled one.
        EXPECT_EQ(ui.dialogTitles.size(), 3);
        // Printing the range 2 to 2 did not move the preview away from page 1.
        EXPECT_EQ(shownPage(f), 1);
    });
}

TEST_F(PreviewTest, CancelWhilePrintingFromThePreviewKeepsThePreview)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool onceStarted;  // pressed once the printer's document has begun
        QStringList printed;
    };
    const Case cases[] = {
        {"yes before the first page", QMessageBox::Yes, false, {}},
        {"yes during the first page", QMessageBox::Yes, true, {"1:PAGE1"}},  // no sheet after it
        {"no", QMessageBox::No, true, {"1:PAGE1", "2:PAGE2", "3:PAGE3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdfPath());
        // The cases share one scripted backend, so the messages of the previous case must go
        // before the exact comparison below.
        ui.messages.clear();
        TMWPrintObject p;
        record(p, 3);
        // Switched on after record() has called Start(), so the window examined here is the one
        // for printing, as its caption shows.
        p.ShowProgress = true;
        int cancels = 0;
        p.OnCancel = [&](TMWPrintObject*) { ++cancels; };
        QString caption;
        bool cancelShown = false, barBack = false;
        QWidget* barOwner = nullptr;
        // Held in a std::function because it posts itself again: until the printer has begun its
        // document, each call queues another for the next round of events. It is captured by
        // reference and lives until the end of the case.
        std::function<void()> press = [&] {
            if (c.onceStarted && !printers::Printer().Printing()) {
                QTimer::singleShot(0, press);
                return;
            }
            TPrintBarForm* bar = shownBar();
            ASSERT_NE(bar, nullptr);
            // Caption, owner and visibility are copied out now because the window is gone by the
            // time they are checked.
            caption = bar->findChild<QLabel*>(QStringLiteral("PrintCaption"))->text();
            barOwner = bar->parentWidget();
            auto* cancel = bar->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
            cancelShown = cancel->isVisible();
            // The answer must be queued before the click, since the question opens and is answered
            // inside click().
            ui.answer(c.answer);
            cancel->click();
            barBack = bar->isVisible();
        };
        quitWith(p, [&](TPreviewForm& f) {
            // The cancel button is pressed while the print loop lets events run.
            QTimer::singleShot(0, press);
            child<QPushButton>(f, "PrintBtn")->click();
            EXPECT_EQ(barOwner, &f) << "the modal preview must not block its progress window";
            // Cancelling the print run leaves the recorded job active, so the preview can go on
            // drawing and the user can print again.
            EXPECT_TRUE(p.PrintingStatus());
            EXPECT_EQ(shownBar(), nullptr);
            child<QToolButton>(f, "NextPage")->click();
            EXPECT_EQ(shownPage(f), 2) << "the preview still draws its pages";
        });
        EXPECT_EQ(caption, QStringLiteral("Printing Report......."));
        // The button is there although ShowCancelBtn was not set; while recording, by contrast,
        // the button appears only when that flag is on.
        EXPECT_TRUE(cancelShown);
        EXPECT_TRUE(barBack) << "shown again after the question";
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("放异打印吗？")});
        EXPECT_EQ(cancels, 0) << "a cancel of printing is no cancel of the recording";
        // A cancel before the first page must leave no file at all, not an empty one.
        if (c.printed.isEmpty()) {
            EXPECT_FALSE(QFile::exists(pdfPath()));
        } else {
            EXPECT_EQ(pdfTexts(pdfPath()), c.printed);
            // A blank sheet has no words and would not appear in the text list, so the pages are
            // counted separately.
            EXPECT_EQ(pdfInfo(pdfPath()).pages, int(c.printed.size()));
        }
    }
}

TEST_F(PreviewTest, ProgressWindowOfTheRecordingAsksBeforeItCancels)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool goesOn;
    };
    for (const Case& c : {Case{QMessageBox::No, true}, Case{QMessageBox::Yes, false}}) {
        SCOPED_TRACE(c.goesOn);
        ui.messages.clear();
        ui.dialogTitles.clear();
        QFile::remove(pdfPath());
        TMWPrintObject p;
        setUpJob(p);
        p.ShowProgress = true;
        p.ShowCancelBtn = true;
        int cancels = 0;
        p.OnCancel = [&](TMWPrintObject*) { ++cancels; };
        ASSERT_TRUE(p.Start());
        TPrintBarForm* bar = shownBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->size(), QSize(287, 87));
        EXPECT_TRUE(bar->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("PrintCaption"))->text(),
                  QStringLiteral("正在生成打印数据，请稍等....."));
        EXPECT_EQ(bar->findChild<QWidget*>(QStringLiteral("PrintPanel"))->palette().color(QPalette::Window),
                  toQColor(clInfoBk));
        auto* cancel = bar->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
        p.WriteLine(1, 1, QStringLiteral("FIRST"));
        p.IncBar(30);
        // 30 + 150 would be 180, but the bar stops at its maximum of 100.
        p.IncBar(150);
        EXPECT_EQ(bar->Position(), 100) << "capped at the maximum";
        // UpdateBar() sets the position outright, whereas IncBar() adds to it.
        p.UpdateBar(40);
        EXPECT_EQ(bar->Position(), 40);
        // Raising the maximum keeps the position, so the next step gives 40 + 150 = 190, which the
        // old limit of 100 would have cut.
        p.SetProgressMax(200);
        p.IncBar(150);
        EXPECT_EQ(bar->Position(), 190);
        p.SetProgressText(QStringLiteral("第二步"));
        EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("PrintCaption"))->text(), QStringLiteral("第二步"));

        ui.answer(c.answer);
        cancel->click();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("放异打印吗？")});
        // The window stays up after either answer; it goes away with Quit().
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(p.PrintingStatus(), c.goesOn);
        EXPECT_EQ(cancels, c.goesOn ? 0 : 1);
        // Drawing after a confirmed cancel is allowed and leads to no output, so report code may
        // run on to its end without checking the status at each line.
        p.WriteLine(1, 2, QStringLiteral("SECOND"));
        // Quit() reports success for the cancelled job too, so its result does not tell whether
        // anything was printed.
        EXPECT_TRUE(p.Quit());
        EXPECT_EQ(shownBar(), nullptr);
        EXPECT_EQ(livingWidgets<TPrintBarForm>(), 0);
        if (c.goesOn)
            EXPECT_EQ(pdfTexts(pdfPath()), (QStringList{"1:FIRST", "1:SECOND"}));
        else
            EXPECT_FALSE(QFile::exists(pdfPath()));
    }
    // Without the cancel button switched on, none is shown.
    TMWPrintObject p;
    setUpJob(p);
    p.ShowProgress = true;
    ASSERT_TRUE(p.Start());
    ASSERT_NE(shownBar(), nullptr);
    // The button exists in either case and is merely hidden, so findChild() still returns it here.
    EXPECT_FALSE(shownBar()->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->isVisible());
    // Ending the job with Abort() has to destroy the progress window as well, not just Quit().
    p.Abort();
    EXPECT_EQ(livingWidgets<TPrintBarForm>(), 0);
}

TEST_F(PreviewTest, NoWindowOutlivesItsJob)
{
    struct Case {
        const char* name;
        bool preview;
        // The lambdas capture nothing and get the fixture as an argument, through which they reach
        // the scripted answers and quitWith().
        std::function<void(PreviewTest&, TMWPrintObject&)> end;
    };
    const std::vector<Case> cases = {
        {"printed without preview", false, [](PreviewTest&, TMWPrintObject& p) { p.Quit(); }},
        {"cancelled", true,
         [](PreviewTest& t, TMWPrintObject& p) {
             t.ui.answer(QMessageBox::Yes);
             // Calls the cancel step directly instead of clicking the button; the Yes queued above
             // answers its question.
             p.OnCancelPrint(false);
             p.Quit();
         }},
        {"aborted", true, [](PreviewTest&, TMWPrintObject& p) { p.Abort(); }},
        {"previewed", true, [](PreviewTest& t, TMWPrintObject& p) { t.quitWith(p, [](TPreviewForm&) {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMWPrintObject p;
        setUpJob(p);
        p.Preview = c.preview;
        p.ShowProgress = true;
        ASSERT_TRUE(p.Start());
        p.WriteLine(1, 1, QStringLiteral("x"));
        c.end(*this, p);
        // Checked while p is still in scope, so the windows must go when the job ends rather than
        // when the print object is destroyed.
        EXPECT_EQ(livingWidgets<TPreviewForm>(), 0);
        EXPECT_EQ(livingWidgets<TPrintBarForm>(), 0);
        EXPECT_EQ(PreviewForm(), nullptr);
    }
    // Titles are collected over all four cases, so a cancelled or aborted job that briefly opened
    // its preview would add an entry.
    EXPECT_EQ(ui.dialogTitles, QStringList{QStringLiteral("打印上机卡预览：")}) << "only the previewed job showed it";
}

TEST_F(PreviewTest, AJobAbortedUnderTheWindowLeavesABlankPreview)
{
    TMWPrintObject p;
    record(p, 3);
    quitWith(p, [&](TPreviewForm& f) {
        // Abort() discards the pages while the window is still open on them. The form has to fall
        // back to page 0 and clear its canvas rather than keep showing a page that no longer
        // exists.
        p.Abort();
        EXPECT_EQ(f.CurrentPage, 0);
        EXPECT_TRUE(inkBox(*f.GetCurrentPage()->Canvas()->Image(), f.GetCurrentPage()->rect()).isEmpty());
        // With no pages left, moving on stays at 0 and must not try to draw page 1.
        child<QToolButton>(f, "NextPage")->click();
        EXPECT_EQ(f.CurrentPage, 0);
        EXPECT_EQ(f.PageCount(), 0);
        EXPECT_TRUE(inkBox(*f.GetCurrentPage()->Canvas()->Image(), f.GetCurrentPage()->rect()).isEmpty());
        child<QPushButton>(f, "PrintBtn")->click();  // nothing left to print
    });
    EXPECT_FALSE(QFile::exists(pdfPath()));
}

// Writes a picture of the preview window showing an out-bound note to the file named by
// QM_PREVIEW_PNG.
TEST_F(PreviewTest, WritesScreenshot)
{
    const QString out = qEnvironmentVariable("QM_PREVIEW_PNG");
    // Skipped unless the variable is set, so an ordinary run writes no file outside its own job.
    if (out.isEmpty())
        GTEST_SKIP() << "set QM_PREVIEW_PNG to write the picture";
    TMWPrintObject p;
    setUpJob(p);
    p.Preview = true;
    p.StartPercent = P3_Seventy;
    p.PrintPageNumbers = true;
    ASSERT_TRUE(p.Start());
    p.SetMeasure(mtInches);
    p.SetMargins(0.5f, 11.2f, 0.6f, 7.7f);
    p.SetPageNumberInfo(10.9f, QString(), 1, true, songti(9));
    p.SetFontInfo(songti(18, fsBold));
    p.WriteLineCenter(0.8f, QStringLiteral("疫苗出库单"));
    p.SetFontInfo(songti(10));
    p.WriteLine(0.7f, 1.4f, QStringLiteral("领取单位：城关镇卫生院"));
    p.WriteLine(4.6f, 1.4f, QStringLiteral("单号：CU20240105011"));
    p.WriteLine(0.7f, 1.65f, QStringLiteral("出库日期：2024-01-05"));
    // Seven edges bound six columns; the outer two match the left and right margins of 0.6 and
    // 7.7.
    const float cols[] = {0.6f, 2.3f, 3.6f, 4.8f, 5.6f, 6.5f, 7.7f};
    const QString heads[] = {"疫苗名称", "批号", "有效期", "数量", "单价", "金额"};
    float y = 2.0f;
    p.DrawLine(cols[0], y, cols[6], y, 1);
    for (int i = 0; i < 6; ++i)
        p.WriteLine(cols[i] + 0.08f, y + 0.06f, heads[i]);
    const QStringList rows[] = {
        {"乙肝疫苗(10μg)", "20231102", "2025-10", "200", "0.00", "0.00"},
        {"麻腮风疫苗", "M202309A", "2025-03", "120", "0.00", "0.00"},
        {"脊灰灭活疫苗", "P20231215", "2026-06", "80", "0.00", "0.00"},
        {"百白破疫苗", "D202311-2", "2025-11", "150", "0.00", "0.00"},
        {"水痘疫苗", "V2023-88", "2025-08", "60", "68.00", "4080.00"},
    };
    // Each row moves down by 0.3 in and draws the line above itself. Five rows take y from 2.0 to
    // 3.5, and the step after the loop puts the closing line at 3.8.
    for (const QStringList& r : rows) {
        y += 0.3f;
        p.DrawLine(cols[0], y, cols[6], y, 1);
        for (int i = 0; i < 6; ++i)
            p.WriteLine(cols[i] + 0.08f, y + 0.06f, r[i]);
    }
    y += 0.3f;
    p.DrawLine(cols[0], y, cols[6], y, 1);
    // The upright lines come last because they need the final y, which depends on the number of
    // rows.
    for (float x : cols)
        p.DrawLine(x, 2.0f, x, y, 1);
    p.WriteLine(0.7f, y + 0.15f, QStringLiteral("合计金额（大写）：肆仟零捌拾元整"));
    p.WriteLine(0.7f, y + 0.6f, QStringLiteral("发货人："));
    p.WriteLine(3.0f, y + 0.6f, QStringLiteral("收货人："));
    p.WriteLine(5.3f, y + 0.6f, QStringLiteral("审核："));
    p.NewPage();
    p.WriteLine(0.7f, 1.0f, QStringLiteral("第二页"));
    bool saved = false;
    quitWith(p, [&](TPreviewForm& f) {
        f.resize(900, 700);
        f.setWindowState(Qt::WindowNoState);
        // The size is set again after the window leaves the maximized state, since that change can
        // replace the size set before it.
        f.resize(900, 700);
        QCoreApplication::processEvents();
        // Called directly so that the page is placed for the 900 x 700 window before the picture
        // is taken.
        f.FormResize();
        QCoreApplication::processEvents();
        saved = f.grab().toImage().save(out, "PNG");
    });
    // saved starts as false, so the test also fails if the preview was not shown and the lambda
    // did not run.
    EXPECT_TRUE(saved);
}
