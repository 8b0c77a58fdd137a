#pragma once
// The printer object of the print engine: the list of printers (CUPS queues and PDF file
// printers), the selected printer's paper code and orientation, its device measurements,
// and one document at a time drawn through a canvas.
#include <QMap>
#include <QMarginsF>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

#include "print/PrintCanvas.h"

class QPainter;
class QPrinter;

namespace printers {

constexpr int DMORIENT_PORTRAIT = 1;
constexpr int DMORIENT_LANDSCAPE = 2;

// The device settings a job changes: the platform's paper number and the orientation.
struct TDevMode {
    int PaperSize = 9;
    int Orientation = DMORIENT_PORTRAIT;
    bool operator==(const TDevMode&) const = default;
};

// Measurements of the selected printer with its current settings, in device pixels.
struct TDeviceCaps {
    int LogPixelsX = 0;
    int LogPixelsY = 0;
    QSize PhysicalSize;     // the whole sheet
    QPoint PrintingOffset;  // left and top unprintable border
    QSize PrintableSize;    // the area the printer can reach
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();

    // CUPS queues (unless hidden), then the PDF file printers.
    QStringList Printers() const;
    int PrinterIndex() const;         // -1 when there is no printer
    void SetPrinterIndex(int index);  // -1 selects the default printer
    QString PrinterName() const;
    // Index of the system's default printer, or -1 when there is none.
    int DefaultIndex() const;

    TDevMode GetPrinter() const;
    void SetPrinter(const TDevMode& mode);
    TDeviceCaps Caps() const;
    int PageWidth() const { return Caps().PrintableSize.width(); }
    int PageHeight() const { return Caps().PrintableSize.height(); }

    QString Title;
    // Begins a document on the selected printer; false when the device refuses.
    bool BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return painter_ != nullptr; }
    int PageNumber() const { return pageNumber_; }
    TCanvas* Canvas() { return canvas_.get(); }

    // A printer whose jobs become a PDF file; gutters are the unprintable border in inches.
    void AddPdfPrinter(const QString& name, const QString& filePath, int dpi = 600,
                       const QMarginsF& gutterInches = {});
    void RemovePdfPrinters();
    // The default among the PDF printers, used when no CUPS queue is the default.
    void SetDefaultPdfPrinter(const QString& name) { pdfDefault_ = name; }
    // Hides or shows the CUPS queues (tests keep to their own PDF printers).
    void SetSystemPrinters(bool on) { systemPrinters_ = on; }
    bool SystemPrintersShown() const { return systemPrinters_; }

private:
    struct PdfPrinter {
        QString filePath;
        int dpi = 600;
        QMarginsF gutter;
    };
    QString selected() const;
    std::unique_ptr<QPrinter> makeQPrinter(const QString& name, const TDevMode& mode) const;
    TDevMode& modeOf(const QString& name) const;
    void forget(const QString& name);

    QMap<QString, PdfPrinter> pdf_;
    QStringList pdfOrder_;
    QString pdfDefault_;
    bool systemPrinters_ = true;
    QString selected_;
    mutable QMap<QString, TDevMode> modes_;
    mutable QMap<QString, TDeviceCaps> capsCache_;
    std::unique_ptr<QPrinter> job_;
    QPainter* painter_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
    int pageNumber_ = 0;
};

// The one printer object of the program.
TPrinter& Printer();

}  // namespace printers
