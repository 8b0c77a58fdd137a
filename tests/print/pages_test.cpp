// The recorded document: pages, commands and their copies.
#include <QTemporaryDir>

#include "print_fixture.h"

// The kinds keep their place in the list: a few members from each stretch of it.
static_assert(commLine == 0 && commNewPage == 2 && commGraphicFile == 9 && commTopOfPage == 17 && commText == 19 &&
              commSizeLegal == 24 && commRestoreY == 28 && commMoveTo == 32 && commFloodFill == 36 &&
              commPolygon == 42 && commPMode == 45 && commIndent == 49);
// Checked while compiling, so a CommandSet that outgrows one byte stops the build instead of
// failing a run.
static_assert(sizeof(CommandSet) == 1);

TEST(Pages, NewPageCommandOpensAnEmptyPageForTheNextCommands)
{
    TMWPages doc;
    doc.StoreText(1, 1, QStringLiteral("lost"), clWhite);  // before the first page: nothing
    EXPECT_EQ(doc.Count(), 0);
    doc.NewPage();
    doc.StoreText(1, 1, QStringLiteral("a"), clWhite);
    // The page-break kind acts like NewPage() and leaves no command behind: page 1 still lists
    // just its text, and page 2 starts with a count of 0.
    doc.StoreGeneral(commNewPage);
    EXPECT_EQ(doc.Count(), 2);
    EXPECT_EQ(doc.Get(2)->Count(), 0);
    doc.StoreGeneral(commNewLine);
    doc.StoreSetY(2.5f);
    EXPECT_EQ(describePage(*doc.Get(1)), QStringList{QStringLiteral("Text 1.00 1.00 a")});
    EXPECT_EQ(describePage(*doc.Get(2)), (QStringList{QStringLiteral("NewLine"), QStringLiteral("SetY 2.50")}));
    // Pages and commands count from 1, and an index past the end gives null instead of failing.
    // The document has two pages and page 2 has two commands, so 3 is the first index out of range
    // for both.
    EXPECT_EQ(doc.Get(3), nullptr);
    EXPECT_EQ(doc.Get(2)->Get(3), nullptr);
    EXPECT_EQ(doc.Get(2)->Get(1)->Command(), commNewLine);
}

TEST(Pages, CountCommandsCoversThePrintRangeAndClearAllEmptiesEverything)
{
    TMWPages doc;
    for (int p = 1; p <= 3; ++p) {
        // Page p receives p commands, so a sum tells which pages were counted: pages 2 to 3 give 2
        // + 3 = 5, while all three pages would give 6.
        doc.NewPage();
        for (int i = 0; i < p; ++i)
            doc.StoreTab(float(i));
    }
    doc.setFromPage(2);
    doc.setToPage(3);
    EXPECT_EQ(doc.CountCommands(), 5);
    // A range whose start lies after its end counts as empty; the two ends are not swapped.
    doc.setFromPage(3);
    doc.setToPage(2);
    EXPECT_EQ(doc.CountCommands(), 0);
    doc.ClearAll();
    EXPECT_EQ(doc.Count(), 0);
    // ClearAll() also resets the current page and the print range, so no page number is left
    // pointing at a page that is gone.
    EXPECT_EQ(doc.CurrentPage, 0);
    EXPECT_EQ(doc.FromPage(), 0);
    EXPECT_EQ(doc.ToPage(), 0);
}

TEST(Pages, CommandsKeepCopiesOfFontsAndPictures)
{
    ui::ScriptedBackend ui;
    TMWPages doc;
    doc.NewPage();
    doc.StoreHeaderInf(2, 0.5f, QStringLiteral("页眉"), 1, QStringLiteral("宋体"), 12, fsBold, clRed);
    doc.StorePageNumber(11, QStringLiteral("p"), 1, true, QStringLiteral("宋体"), 9, 0, clBlack);

    QImage bits(8, 4, QImage::Format_RGB32);
    bits.fill(Qt::red);
    TImage bitmap, other, icon;
    // bitmap and other share the same pixels and differ just in kind, so the kind alone decides
    // which of them the recorder copies.
    bitmap.setGraphic(TImage::gkBitmap, bits);
    other.setGraphic(TImage::gkOther, bits);
    icon.setGraphic(TImage::gkIcon, bits.copy(0, 0, 4, 4));
    icon.Stretch = true;
    doc.StoreGraphic(1, 2, 3, 4, &bitmap);
    doc.StoreGraphic(1, 2, 3, 4, &other);
    doc.StoreGraphic(1, 2, 3, 4, nullptr);
    doc.StoreGraphic(1, 2, 3, 4, &icon);
    // Emptying the bitmap and the icon after recording means the checks below can pass only if the
    // commands hold pictures of their own.
    bitmap.setGraphic(TImage::gkNone, QImage());  // the caller's pictures go away
    icon.setGraphic(TImage::gkNone, QImage());

    // A dynamic_cast to a reference throws std::bad_cast on a mismatch, so each of these casts
    // also checks which class the recorder created.
    const auto& h = dynamic_cast<const TMWHeaderInf&>(*doc.Get(1)->Get(1));
    EXPECT_EQ(h.Font(), (TFont{QStringLiteral("宋体"), 12, fsBold, clRed}));
    EXPECT_EQ(h.Line(), 2);
    const auto& pn = dynamic_cast<const TMWPageNumber&>(*doc.Get(1)->Get(2));
    EXPECT_TRUE(pn.IncludeTotal());
    EXPECT_EQ(pn.Size(), 9);

    const auto& g = dynamic_cast<const TMWGraphic&>(*doc.Get(1)->Get(3));
    // StoreGraphic(1, 2, 3, 4) hands its third value back as Height() and its fourth as Width().
    EXPECT_EQ(g.ImageType(), 1);
    EXPECT_FLOAT_EQ(g.Height(), 3);  // the picture's width, as the recorder names it
    EXPECT_FLOAT_EQ(g.Width(), 4);
    EXPECT_EQ(g.BitMap().Kind(), TImage::gkBitmap);
    EXPECT_EQ(g.BitMap().Graphic().size(), QSize(8, 4));
    const auto& o = dynamic_cast<const TMWGraphic&>(*doc.Get(1)->Get(4));
    EXPECT_TRUE(o.BitMap().Empty()) << "a graphic that is no bitmap or icon is not copied";
    EXPECT_TRUE(dynamic_cast<const TMWGraphic&>(*doc.Get(1)->Get(5)).BitMap().Empty());
    const auto& i = dynamic_cast<const TMWGraphic&>(*doc.Get(1)->Get(6));
    EXPECT_EQ(i.BitMap().Kind(), TImage::gkIcon);
    EXPECT_EQ(i.BitMap().Graphic().size(), QSize(4, 4));
    EXPECT_TRUE(i.BitMap().Stretch);
    // Skipping the unsupported picture and the null one is silent: the user sees no message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(Pages, PointListsKeepEveryValue)
{
    TMWPages doc;
    doc.NewPage();
    std::vector<float> many;
    for (int i = 0; i < 130; ++i)
        many.push_back(float(i));
    // Five values make two points and a half. The list is kept as given, neither cut to whole
    // pairs nor padded.
    doc.StorePolyLine({1, 1, 2, 2, 3});
    doc.StorePolygon(many);
    const auto& a = dynamic_cast<const TMWPolygon&>(*doc.Get(1)->Get(1));
    EXPECT_EQ(a.Command(), commPolyLine);
    EXPECT_EQ(a.Num, 5);
    const auto& b = dynamic_cast<const TMWPolygon&>(*doc.Get(1)->Get(2));
    EXPECT_EQ(b.Command(), commPolygon);
    EXPECT_EQ(b.Num, 130);
    // The values run from 0 to 129, so a last value of 129 together with a count of 130 shows that
    // a long list is not cut short.
    EXPECT_FLOAT_EQ(b.Points.back(), 129);
}

TEST(Pages, PictureFilesKnowTheirKind)
{
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("a.bmp")), "BMP"));
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("a.png")), "PNG"));
    QFile bad(dir.filePath(QStringLiteral("bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    TImage t;
    EXPECT_TRUE(t.LoadFromFile(dir.filePath(QStringLiteral("a.bmp"))));
    EXPECT_EQ(t.Kind(), TImage::gkBitmap);
    // A PNG loads, but as gkOther, the kind that StoreGraphic leaves out of its command.
    EXPECT_TRUE(t.LoadFromFile(dir.filePath(QStringLiteral("a.png"))));
    EXPECT_EQ(t.Kind(), TImage::gkOther);
    // A failed load drops the picture held before. The PNG was still in t, so Empty() would be
    // false if the old picture had stayed.
    EXPECT_FALSE(t.LoadFromFile(dir.filePath(QStringLiteral("bad.bmp"))));
    EXPECT_TRUE(t.Empty());
}
