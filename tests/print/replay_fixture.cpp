/*
 * Records a print job with the preview on, hands its pages to test code from the preview hook, and
 * turns a recorded page into an image whose ink can be measured. drawPage is meant for use inside
 * that hook. The pixel helpers clip to the image, so a search area may hang over its edge.
 */
#include "replay_fixture.h"

#include <cmath>

QRect inkBox(const QImage& image, const QRect& area, int level)
{
    QRect box;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < level)
                box |= QRect(x, y, 1, 1);
    return box;
}

int countColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

TFont songti(int size, TFontStyles style) { return TFont{QStringLiteral("宋体"), size, style, clBlack}; }

void ReplayTest::recordThen(TMWPrintObject& p, const Layout& layout, const AtPreview& atPreview)
{
    setUpJob(p);
    // Comes after setUpJob, which turns the preview off.
    p.Preview = true;
    TMWPrintObject::setPreviewHook([&](TMWPrintObject& e) {
        atPreview(e, *TMWPrintObject::Pages());
        e.SetCanvas(nullptr);
        return false;
    });
    ASSERT_TRUE(p.Start());
    layout(p);
    p.Quit();
    // The hook refers to this call's arguments, so it must not outlive the call.
    TMWPrintObject::setPreviewHook(nullptr);
}

int ReplayTest::px(double inches, double zoom)
{
    // Cuts off the fraction: 0.7 in at 96 pixels per inch gives 67, not 67.2.
    return int(inches * zoom * TMWPrintObject::NormalPixelsPerInch());
}

QImage ReplayTest::drawPage(TMWPrintObject& p, int page, double zoom)
{
    const int ppi = TMWPrintObject::NormalPixelsPerInch();
    QSize size(int(std::lround(zoom * ppi * TMWPrintObject::PaperWidthInches())),
               int(std::lround(zoom * ppi * TMWPrintObject::PaperHeightInches())));
    if (p.Orientation() == poLandscape)
        size.transpose();
    TImageCanvas canvas(size, ppi, int(zoom * ppi));
    p.SetCanvas(&canvas);
    p.SetScale(float(zoom));
    p.PrintPage(*TMWPrintObject::Pages()->Get(page), page);
    p.SetCanvas(nullptr);
    // A deep copy, since the canvas ends with this function.
    return canvas.Image()->copy();
}
