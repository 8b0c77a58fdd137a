/*
 * Fills the printer box from the print layer and turns a pick into the default printer.
 * pickPrinter first selects the entry in the print layer, then passes its name to the installed
 * setter or, when none is set, to setSystemDefault.
 */
#include "reports/printerChoice.h"

#include <QComboBox>
#include <QPrinterInfo>
#include <cups/cups.h>

#include "print/printers.h"

namespace printerchoice {

namespace {

DefaultSetter& setter()
{
    static DefaultSetter s;
    return s;
}

// The user's default destination of CUPS (what lpoptions -d writes).
void setCupsDefault(const QString& queue)
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    const QByteArray name = queue.toUtf8();
    bool found = false;
    for (int i = 0; i < n; ++i) {
        // A destination with an instance is a saved variant of a queue and is passed over;
        // clearing the flag on the others leaves a single default.
        const bool pick = !dests[i].instance && name == dests[i].name;
        dests[i].is_default = pick;
        found = found || pick;
    }
    // An unknown queue leaves the saved destinations as they were, although the flags in this copy
    // are cleared by now.
    if (found)
        cupsSetDests(n, dests);
    cupsFreeDests(n, dests);
}

}  // namespace

void setDefaultSetter(DefaultSetter s) { setter() = std::move(s); }

void setSystemDefault(const QString& printer)
{
    auto& pr = printers::Printer();
    if (pr.SystemPrintersShown() && QPrinterInfo::availablePrinterNames().contains(printer))
        setCupsDefault(printer);
    else
        pr.SetDefaultPdfPrinter(printer);
}

void fillPrinterList(QComboBox* box)
{
    auto& pr = printers::Printer();
    pr.SetPrinterIndex(-1);
    box->setEditable(false);
    box->clear();
    box->addItems(pr.Printers());
    box->setCurrentIndex(pr.PrinterIndex());
}

void pickPrinter(QComboBox* box)
{
    const int index = box->currentIndex();
    auto& pr = printers::Printer();
    if (index < 0 || index >= pr.Printers().size())
        return;
    pr.SetPrinterIndex(index);
    const QString name = pr.PrinterName();
    if (name.isEmpty())
        return;
    if (setter())
        setter()(name);
    else
        setSystemDefault(name);
}

}  // namespace printerchoice
