#pragma once
// Shared set-up of the replay and preview tests: a job recorded with the preview on, a hook
// that runs test code while its pages are on show, and reading ink back from page images.
#include <QImage>
#include <QRect>
#include <functional>

#include "print_fixture.h"

// Bounding box of the pixels darker than `level` (grey value) inside area; empty when none.
QRect inkBox(const QImage& image, const QRect& area, int level = 128);
// Number of pixels of about this colour inside area.
int countColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40);

class ReplayTest : public PrintTest {
public:
    using Layout = std::function<void(TMWPrintObject&)>;
    using AtPreview = std::function<void(TMWPrintObject&, TMWPages&)>;

    // Records an A4 portrait job and runs atPreview while its document is on show.
    void recordThen(TMWPrintObject& p, const Layout& layout, const AtPreview& atPreview);
    // Page `page` drawn on a new screen-resolution image at a zoom factor, as the preview draws.
    QImage drawPage(TMWPrintObject& p, int page, double zoom = 1.0);
    // Inches to pixels of the screen at a zoom factor.
    static int px(double inches, double zoom = 1.0);
};

TFont songti(int size, TFontStyles style = 0);
