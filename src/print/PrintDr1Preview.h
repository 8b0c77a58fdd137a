#pragma once
// The preview window of the print engine: the recorded pages one at a time at a chosen zoom,
// page moves by buttons and keys, and printing from the preview.
#include <QDialog>
#include <QWidget>
#include <memory>

#include "print/PrintDrv.h"

class QKeyEvent;
class QLabel;

namespace Ui {
class PreviewForm;
}

// The page image: a picture of the page that the engine draws on through its canvas.
class TPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPage(QWidget* parent);
    // A new white image of this size, fonts drawn at fontPixelsPerInch; returns the old one.
    std::unique_ptr<TImageCanvas> SetImage(QSize size, int pixelsPerInch, int fontPixelsPerInch);
    TImageCanvas* Canvas() const { return FCanvas.get(); }
    // Fills the image white, keeping the canvas's brush.
    void Clear();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::unique_ptr<TImageCanvas> FCanvas;
};

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);
    ~TPreviewForm() override;

    int CurrentPage = 1;
    int NormalPixelsPerInch = 96;
    int NormalFontSize = 8;
    TPrinterOrientation CanvasOrient = poPortrait;
    Percentages StartPercent = P6_Full;

    TPreviewPage* GetCurrentPage() const { return DisplayPage; }
    int GetPageNumber() const { return CurrentPage; }
    void CopyCurrentCanvas();
    void Abort();
    void SetPreviewPrn(TMWPrintObject* Prn) { FPrn = Prn; }
    void SetOrient(TPrinterOrientation Orient) { CanvasOrient = Orient; }
    int GetHeight() const;
    int GetWidth() const;
    int PageCount() const { return FPageCount; }

    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    // The window's own keys, seen before its controls; true when the key is consumed.
    bool FormKeyDown(QKeyEvent* Key);
    bool FormKeyPress(const QString& Key);
    void ZoomFactorChange();
    bool PgNumbKeyPress(QKeyEvent* Key);
    bool PgNumbKeyDown(QKeyEvent* Key);
    void PgNumbExit();
    void FirstPageClick();
    void PrevPageClick();
    void NextPageClick();
    void LastPageClick();
    void PrintBtnClick();
    void CloseBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyPageEdit();
    void updateButtons();
    void releaseSurface();
    QSize pageSizeAt(double factor) const;

    std::unique_ptr<Ui::PreviewForm> ui;
    TPreviewPage* DisplayPage = nullptr;
    QLabel* FPanels[3] = {nullptr, nullptr, nullptr};
    TMWPrintObject* FPrn = nullptr;
    int FPageCount = 0;
    bool FShown = false;
    bool FPrinting = false;
    bool FResizing = false;
};

// The engine's preview: shows the running job's pages modally; true on an OK result.
bool ShowPreviewForm(TMWPrintObject& Prn);
// The print dialog of the preview: page range, printer, paper and orientation; false when cancelled.
bool SetPrintOptions(TMWPrintObject& Prn);
// The preview window while one is shown, else nullptr.
TPreviewForm* PreviewForm();
