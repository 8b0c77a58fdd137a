#pragma once
// The print engine: a job is laid out by calls in inches (or millimetres or pixels), recorded
// into pages, then shown in the preview or printed. One job runs at a time in the program.
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "print/PrintCanvas.h"
#include "print/PrintDr1.h"

class TMWPrintObject;

enum MeasureType { mtInches, mtMM, mtPixels };
enum Percentages { P2_Sixty, P3_Seventy, P4_Eighty, P5_Ninety, P6_Full };

enum PaperSizes {
    PAPER_LETTER, PAPER_LETTERSMALL, PAPER_TABLOID, PAPER_LEDGER, PAPER_LEGAL, PAPER_STATEMENT,
    PAPER_EXECUTIVE, PAPER_A3, PAPER_A4, TBA1, PAPER_A5, PAPER_B4, PAPER_B5, PAPER_FOLIO, PAPER_QUARTO,
    PAPER_10X14, PAPER_11X17, PAPER_NOTE, PAPER_ENV_9, PAPER_ENV_10, PAPER_ENV_11, PAPER_ENV_12,
    PAPER_ENV_14, TBA2, TBA3, TBA4, PAPER_ENV_DL, PAPER_ENV_C3, PAPER_ENV_C4, PAPER_ENV_C5, PAPER_ENV_C6,
    PAPER_ENV_C65, PAPER_ENV_B4, PAPER_ENV_B5, PAPER_ENV_B6, PAPER_ENV_ITALY, PAPER_ENV_MONARCH,
    PAPER_ENV_PERSONAL, PAPER_CUSTOM_WIDE, PAPER_CUSTOM_A4_WIDE, PAPER_CUSTOM_STRIP, PAPER_CUSTOM_CARD,
    PAPER_CUSTOM_HALF_A4, PAPER_CUSTOM_HALF_A4_B, PAPER_CUSTOM_LABEL
};
constexpr int PaperSizeCount = 45;

struct TPaperRow {
    int Code;      // the platform's paper number
    float Width;   // inches
    float Height;  // inches
};
const TPaperRow& PaperRow(PaperSizes p);
// The row carrying a paper code; false when none does.
bool PaperSizeOfCode(int code, PaperSizes* out);

struct THeaderLine {
    QString Text;
    float YPosition = 0;
    int Alignment = 0;
    TFont Font;
};

struct THeaderCoordinates {
    float XTop = 0, YTop = 0, XBottom = 0, YBottom = 0;
    bool Boxed = false;
    TColor Shading = clBlack;
    int LineWidth = 0;
};
using TFooterCoordinates = THeaderCoordinates;

struct TPageNumberRecord {
    float YPosition = 0;
    QString Text;
    int Alignment = 0;
    TFont Font;
    bool ShowTotalPages = true;
};

struct TColumnRecord {
    float Left = 0;   // inches
    float Width = 0;  // inches
};

// A progress window: the engine drives it; its cancel button calls OnCancelPrint.
class TPrintProgress {
public:
    virtual ~TPrintProgress() = default;
    virtual void IncBar(int x) = 0;
    virtual void UpdateBar(int x) = 0;
    virtual void SetMax(int max) = 0;
    virtual void SetDisplayText(const QString& s) = 0;
};

struct TProgressOptions {
    TColor PanelColor = clInfoBk;
    TColor TextColor = clBlack;
    bool CancelButton = false;
    QString Caption;
    int Max = 100;
    bool Printing = false;  // a cancel then does not fire OnCancel
};

using TNotifyEvent = std::function<void(TMWPrintObject* Sender)>;

class TMWPrintObject : public QObject {
    Q_OBJECT
public:
    explicit TMWPrintObject(QObject* AOwner = nullptr);
    ~TMWPrintObject() override;

    // Windows the engine shows; a later unit installs the real ones.
    // The preview of the recorded document: true when it ends with an OK result.
    using PreviewHook = std::function<bool(TMWPrintObject&)>;
    using ProgressFactory = std::function<std::unique_ptr<TPrintProgress>(TMWPrintObject&, const TProgressOptions&)>;
    // The print dialog: true when confirmed (it sets the page range, paper and orientation).
    using PrintDialogHook = std::function<bool(TMWPrintObject&)>;
    static void setPreviewHook(PreviewHook h);
    static void setProgressFactory(ProgressFactory f);
    static void setPrintDialogHook(PrintDialogHook h);

    // The recorded document of the running job (nullptr outside one), its page count and
    // paper; shared with the preview window.
    static TMWPages* Pages();
    static int PageCount();
    static float PaperWidthInches();
    static float PaperHeightInches();
    // The print object whose job is running, if any.
    static TMWPrintObject* Running();
    // The screen's pixels per inch, the resolution of recorded shapes.
    static int NormalPixelsPerInch();

    // Published properties.
    bool AutomaticPaging = false;
    QString Title;
    bool Preview = false;
    bool ShowProgress = true;
    bool ShowPrintDialog = true;
    bool PrintPageNumbers = false;
    int ProgressBarMax = 100;
    int ProgressBarInc = 1;
    bool Transparent = false;
    Percentages StartPercent = P6_Full;
    bool ShowCancelBtn = false;
    TColor ProgressFormColor = clInfoBk;
    TColor ProgressTextColor = clBlack;
    bool AutoPageFeed = true;
    TPrinterOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation Orient) { FOrientation = Orient; }
    PaperSizes PaperSize() const { return FPaperSize; }
    void SetPaperSize(PaperSizes Size) { FPaperSize = Size; }
    bool ShowTotalPages() const { return PageNumber.ShowTotalPages; }
    void setShowTotalPages(bool v) { PageNumber.ShowTotalPages = v; }
    MeasureType Measurement() const { return Measure; }
    void setMeasurement(MeasureType m) { Measure = m; }
    QString Version() const { return CompVersion; }
    void setVersion(const QString&) {}

    TNotifyEvent OnNewPage, AfterNewPage, OnCancel, BeforePrint, AfterPrint, OnLastPage, OnFirstPage, PrintDone;

    bool PrintingStatus() const { return PrintingOK; }
    TCanvas* PrinterCanvas() const { return ImageCanvas; }
    void setPrinterCanvas(TCanvas* c) { ImageCanvas = c; }

    // Job.
    bool Start();
    bool Quit();
    void Abort();
    void CalculateMeasurements();
    void SetMargins(float Top, float Bottom, float Left, float Right);
    void PrintFromPreview();
    // Draws one recorded page on the current surface (see PrintReplay.h).
    void PrintPage(const TMWPageList& Page, int iPage);
    // The cancel button of a progress window: asks, and on Yes ends the job.
    void OnCancelPrint(bool printing);

    // The surface drawn on; the preview sets its page image here while it replays a page.
    TCanvas* Canvas() const { return TheCanvas; }
    void SetCanvas(TCanvas* c);
    bool IsDryRun() const { return DryRun; }
    bool IsPreviewMode() const { return PreviewMode; }
    // The preview's page number while it replays a page.
    void SetPreviewPage(int n) { PreviewPage = n; }

    // Conversions on the current surface.
    int InchesToPixelsHorizontal(float Inches) const;
    int InchesToPixelsVertical(float Inches) const;
    float PixelsToInchesHorizontal(int Pixels) const;
    float PixelsToInchesVertical(int Pixels) const;
    static float MMToInches(float mm) { return mm / 25.4f; }
    static float InchesToMM(float inches) { return inches * 25.4f; }
    int MMToPixelsHorizontal(float mm) const { return InchesToPixelsHorizontal(mm / 25.4f); }
    int MMToPixelsVertical(float mm) const { return InchesToPixelsVertical(mm / 25.4f); }
    float PixelsToMMHorizontal(int px) const { return PixelsToInchesHorizontal(px) * 25.4f; }
    float PixelsToMMVertical(int px) const { return PixelsToInchesVertical(px) * 25.4f; }
    void GetPixelsPerInch(int& X, int& Y) const;
    void GetPixelsPerMM(int& X, int& Y) const;
    void GetPixelsPerPage(int& X, int& Y) const;
    void GetGutter(int& Top, int& Bottom, int& Left, int& Right) const;
    float GetScale() const { return ScaleByValue; }
    void SetScale(float ScaleFactor);

    // Printer settings.
    void ReadPrinterSpecs(bool SaveState);
    void WritePrinterSpecs(bool RestoreState);
    void GetPrinterSpecs() { ReadPrinterSpecs(false); }
    void SetPrinterSpecs() { WritePrinterSpecs(false); }
    int CurrentPageNumber() const;
    int GetPageNumber() const;

    // Layout.
    void SetMeasure(MeasureType Meas);
    void SetAutoPaging(bool Value);
    bool GetAutoPaging() const { return AutoPaging; }
    void WriteLine(float X, float Y, const QString& Text);
    void WriteLineCenter(float Y, const QString& Text);
    void WriteLineRight(float Y, const QString& Text);
    void WriteLineCenterToX(float X, float Y, const QString& Text);
    void WriteLineRightToX(float X, float Y, const QString& Text);
    void WriteLineDecimal(float X, float Y, const QString& Text);
    void WriteLineAlign(float Y, const QString& Text, int Align);
    void WriteLineColumn(int ColumnNumber, float Y, const QString& Text);
    void WriteLineColumnRight(int ColumnNumber, float Y, const QString& Text);
    void WriteLineColumnCenter(int ColumnNumber, float Y, const QString& Text);
    void WriteLineColumnDecimal(int ColumnNumber, float X, float Y, const QString& Text);
    void WriteLineColumnAlign(int ColumnNumber, float Y, const QString& Text, int Align);
    void WriteLineWrap(float XL, float XR, float Y, const QString& Text, bool KeepY, bool SamePage);
    void WriteLineColumnWrap(int ColumnNumber, float Y, const QString& Text, bool KeepY, bool SamePage);
    void WriteLineColumnArray(float Y, const std::vector<int>& Cols, const std::vector<int>& Justif,
                              const QStringList& Strings, bool KeepY, bool SamePage);
    void WrapText(const QString& Text, QStringList& theText, float X, float Y);
    // Texts in cells, in the current measure; Y is the top of a line, never a sentinel.
    static constexpr int MinFitFontSize = 5;
    // The largest whole font size, from the current one down to MinFitFontSize, at which Text is
    // at most Width wide as the printer draws it.
    int FitFontSize(const QString& Text, float Width) const;
    // Text at (X, Y) when it ends before Right; else in the same face at the size that does, the
    // middle of its line kept.
    void WriteLineFit(float X, float Y, float Right, const QString& Text);
    // The lines of one cell: at their Ys, each fitted to Right, when in the current font they stand
    // between Top and Bottom, each clear of the next; else all in the largest size at which every
    // line ends before Right and all stand in the band, spaced evenly; when the lines fit at no
    // size, their text broken anew into as many lines as the band holds.
    void WriteLinesFit(float X, const std::vector<float>& Ys, float Right, float Top, float Bottom,
                       const QStringList& Lines);
    // A text of a cell whose row has room: as WriteLineFit, or, where two or more even lines, none
    // a lone character, at a size at least two points larger fit the band from Top to Bottom, on
    // those lines.
    void WriteCellFit(float X, float Y, float Right, float Top, float Bottom, const QString& Text);
    void NextLine();
    void NewLines(int Number);
    void NewPage();
    void PageFeed();
    void SetTopOfPage();
    void SetYPosition(float YPosition);
    float GetYPosition() const;
    void SaveCurrentY();
    void RestoreCurrentY();
    void SetDetailTopBottom(float Top, float Bottom);
    int GetLinesLeft() const;
    int GetLinesInDetailArea() const;
    int GetLinesPerPage() const;
    int LinesToPixels(int Line) const;
    int GetColumnsPerLine() const;
    int GetLineHeightPixels() const;
    float GetLineHeightInches() const;
    float GetLineHeightMM() const { return GetLineHeightInches() * 25.4f; }
    int GetTextWidth(const QString& Text) const;
    float GetTextWidthInches(const QString& Text) const;
    float GetTextWidthMM(const QString& Text) const { return GetTextWidthInches(Text) * 25.4f; }

    void SetFontInfo(const TFont& Font);
    void SetFontName(const QString& Name);
    void SetFontSize(int Size);
    void SetFontStyle(TFontStyles Style);
    void SetFontColor(TColor iColor);
    void SetFontAngle(int Angle);
    TFont GetFont() const;
    QString GetFontName() const { return GetFont().Name; }
    int GetFontSize() const { return GetFont().Size; }
    TFontStyles GetFontStyle() const { return GetFont().Style; }
    TColor GetFontColor() const { return GetFont().Color; }
    int GetFontAngle() const { return RotateAngle; }
    void SaveCurrentFont();
    void RestoreCurrentFont();

    void SetHeaderInfo(int Line, float YPosition, const QString& Text, int Alignment, const TFont& Font);
    void SetFooterInfo(int Line, float YPosition, const QString& Text, int Alignment, const TFont& Font);
    void SetHeaderDim(float XTop, float YTop, float XBottom, float YBottom, bool Boxed, int LineWidth, TColor Shading);
    void SetFooterDim(float XTop, float YTop, float XBottom, float YBottom, bool Boxed, int LineWidth, TColor Shading);
    void WriteHeader();
    void WriteFooter();
    void SetPageNumberInfo(float YPosition, const QString& Text, int Alignment, bool IncludeTotal, const TFont& Font);
    void WritePageNumber();

    void SetTab(float Inches);
    float GetTab() const;
    void SetIndent(float Indent);
    float GetIndent() const;
    void CreateColumn(int Number, float XPosition, float Length);
    float GetColumnLeft(int Number) const;
    float GetColumnRight(int Number) const;
    float GetColumnWidth(int Number) const;

    void DrawLine(float TopX, float TopY, float BottomX, float BottomY, int LineWidth);
    void DrawBox(float XTop, float YTop, float XBottom, float YBottom, int LineWidth);
    void DrawTheBox(float XTop, float YTop, float XBottom, float YBottom, int LineWidth);
    void DrawBoxShade(float XTop, float YTop, float XBottom, float YBottom, int LineWidth, TColor Shading);
    void TextColumnBox(float XTop, float YTop, float XBottom, float YBottom, int LineWidth, TColor Shading,
                       const QString& Text, int Column, int Alignment, bool framed);
    void SetLineWidth(int Width);
    void SetPenWidth(int iWidth);
    void SetPenColor(TColor c);
    void SetPenStyle(TPenStyle s);
    void SetPenMode(TPenMode m);
    void SetBrushColor(TColor c);
    void SetBrushStyle(TBrushStyle s);
    int GetLineWidth() const;
    int GetPenWidth() const { return GetLineWidth(); }
    TColor GetPenColor() const;
    TPenStyle GetPenStyle() const;
    TPenMode GetPenMode() const;
    TColor GetBrushColor() const;
    TBrushStyle GetBrushStyle() const;

    void MoveTo(float X1, float Y1);
    void LineTo(float X1, float Y1);
    void Ellipse(float X1, float Y1, float X2, float Y2);
    void FillRect(float X1, float Y1, float X2, float Y2);
    void FrameRect(float X1, float Y1, float X2, float Y2);
    void FloodFill(float X, float Y, TColor Color, TFillStyle FillStyle);
    void Arc(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4);
    void Pie(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4);
    void PolyLine(const std::vector<float>& Points);
    void Polygon(const std::vector<float>& Points);
    void PrintGraphic(float X, float Y, float W, float H, const TImage* thePicture);
    void ClearCanvas(TColor iColor);
    void ClearCanvasArea(int XTop, int YTop, int XBottom, int YBottom, TColor iColor);

    void Increment();
    void IncBar(int x);
    void UpdateBar(int x);
    void SetProgressMax(int Max);
    void SetProgressText(const QString& s);

    // Read-only views of the job state.
    int GetTopMargin() const { return TopMargin; }
    int GetBottomMargin() const { return BottomMargin; }
    int GetLeftMargin() const { return LeftMargin; }
    int GetRightMargin() const { return RightMargin; }
    float GetDetailTop() const { return DetailTop; }
    float GetDetailBottom() const { return DetailBottom; }
    float GetLastX() const { return LastXPosition; }
    float GetPageWidthInches() const { return TotalPageWidthInches; }
    float GetPageHeightInches() const { return TotalPageHeightInches; }
    const THeaderLine& HeaderLine(int Line) const { return Header[size_t(std::clamp(Line, 1, 10) - 1)]; }
    const THeaderLine& FooterLine(int Line) const { return Footer[size_t(std::clamp(Line, 1, 10) - 1)]; }
    const TPageNumberRecord& PageNumberInfo() const { return PageNumber; }

protected:
    virtual void DoNewPage();
    virtual void DoAfterNewPage();

private:
    bool running() const { return PrintingOK; }
    bool converting() const { return DryRun || ImagePrinting; }
    float toInchesH(float v) const;
    float toInchesV(float v) const;
    float fromInchesH(float inches) const;
    float fromInchesV(float inches) const;
    int shapeX(float v) const;
    int shapeY(float v) const;
    float shapeToRecordX(float v) const;
    float shapeToRecordY(float v) const;
    int scaledPenWidth(int w) const;
    void setFontAttribute(const std::function<void(TFont&)>& change);
    void writeAtPixels(int xPixels, float Y, const QString& Text);
    // Lines in a band at a font size, spaced evenly.
    void writeLinesInBand(float X, float Top, float Bottom, const QStringList& Lines, int Size);
    // One line at the size the text fits (fitted), no larger than the font, its middle kept.
    void writeLineAtSize(float X, float Y, const QString& Text, int fitted);
    void writeColumnText(int ColumnNumber, float Y, const QString& Text, int Align, bool tabOff);
    void writeHeaderLines(std::array<THeaderLine, 10>& lines, const THeaderCoordinates& box);
    QVector<QPoint> shapePoints(const std::vector<float>& Points, bool record, CommandSet kind);
    void setHeaderLine(std::array<THeaderLine, 10>& lines, int Line, float YPosition, const QString& Text,
                       int Alignment, const TFont& Font, bool footer);
    void clearJobState();
    void endJob();
    void restorePrinter();
    void fire(const TNotifyEvent& e);
    void fireWithoutPaging(const TNotifyEvent& e);
    void closeProgress();
    void progressStep(const std::function<void(TPrintProgress&)>& f);
    float unscaledPixels(int scaledPixels) const;

    TPrinterOrientation FOrientation = poPortrait;
    PaperSizes FPaperSize = PAPER_LETTER;
    QString CompVersion = QStringLiteral("V 3.3");
    int PixelsPerInchVertical = 96;
    int PixelsPerInchHorizontal = 96;
    int TotalPageWidthPixels = 0;
    int TotalPageHeightPixels = 0;
    float TotalPageHeightInches = 0;
    float TotalPageWidthInches = 0;
    int GutterLeft = 0, GutterRight = 0, GutterTop = 0, GutterBottom = 0;
    float LastYPosition = 0;
    float LastXPosition = 0;
    bool AutoPaging = false;
    float CurrentTab = 0;
    float CurrentIndent = 0;
    int RotateAngle = 0;
    std::array<TFont, 10> CurrentFonts;
    std::array<float, 10> CurrentYPosition{};
    int CurrentFontRecord = 0;
    int CurrentYRecord = 0;
    std::array<THeaderLine, 10> Header;
    std::array<THeaderLine, 10> Footer;
    std::array<TColumnRecord, 20> ColumnInformation{};
    TPageNumberRecord PageNumber;
    THeaderCoordinates HeaderCoordinates;
    TFooterCoordinates FooterCoordinates;
    std::unique_ptr<TImageCanvas> ThePrinter;  // the dry-run page image
    TCanvas* TheCanvas = nullptr;
    bool DryRun = false;
    bool PreviewMode = false;
    bool ActualPreview = false;
    float ScaleByValue = 1;
    std::unique_ptr<TPrintProgress> Progress;
    bool BarShowing = false;
    bool PrintingOK = false;
    TCanvas* ImageCanvas = nullptr;
    bool ImagePrinting = false;
    bool IsPrinting = false;  // between Start and the end of Quit or Abort
    bool ProgressServesPrinting = false;
    int OrigPaperSize = 0;
    int OrigPaperOrient = 0;
    bool OrigSaved = false;
    MeasureType Measure = mtInches;
    int TopMargin = 0, BottomMargin = 0, LeftMargin = 0, RightMargin = 0;
    float DetailTop = 0, DetailBottom = 0;
    int PreviewPage = 1;
    bool InNewPage = false;  // finishing a page: a header line on the next line must not page again
    TCanvas MeasureCanvas;  // stands in for the surface outside a job
};
