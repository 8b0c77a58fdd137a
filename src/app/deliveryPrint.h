#pragma once
// The printed delivery note (发货单), a packing list of the staged or of a confirmed out-bound
// note, the packing breakdown of a quantity, and the transport record (疫苗运输记录单) of a
// confirmed note; each in a ruled layout for blank paper and a plain one for pre-printed forms.
#include <QString>
#include <QVariant>
#include <vector>

#include "common/notePrint.h"
#include "common/stockViews.h"

namespace dbgrid {
class DbGrid;
}
using dbgrid::DbGrid;

// How a dose count of a batch packs into cases, boxes and vials (shared with the stock windows).
using stockviews::getPackText;
// The packing of one unit ("2小盒/中盒 10支/小盒 1人份/支"); a count of 0 or less is left out.
QString packingPerUnitText(int zi, int xiaohe, int dahe);

// One line of a delivery note.
struct DeliveryRow {
    QString cname;
    QString yibinho;
    QString rucudawei;
    QVariant danwei;
    QString noteNo;
    qint64 quantity = 0;
};

const QString& deliveryListTitle();  // "发货单（方便自己发货用）"
const QString& deliveryNoteTitle();  // "发货单（主要是自己方便发货用）"

// The staged out-bound lines (zuxianqikau) in their order, quantity cusu. Throws DbError.
std::vector<DeliveryRow> loadStagedDeliveryRows();
// The lines of confirmed note rows, quantity the negated su.
std::vector<DeliveryRow> deliveryRowsOf(const std::vector<NoteRow>& rows);
// The note rows a grid holds as loaded (journal columns with the batch's columns), in data order.
std::vector<NoteRow> noteRowsOfGrid(const DbGrid& grid);

// Row bands of the delivery note: a 0.27 in band per line from slot 1 on.
inline constexpr float kDeliveryRowStep = 0.27f;
inline constexpr float kDeliveryFirstBase = 1.21f + kDeliveryRowStep;

// The delivery note's page: heading, the grid of 13 bands (ruled only) and every line. Lines go
// on below the grid; a line whose band would pass BottomMargin goes on a following page, from
// the first band's place.
void printDeliveryPage(TMWPrintObject& p, const std::vector<DeliveryRow>& rows, const QString& title, bool ruled,
                       double BottomMargin);
// The job: set-up, the page in job.ruled's layout with job.title, preview or print. False when
// the job did not start; else what the engine's Quit returns.
bool printDeliveryRows(TMWPrintObject& p, const std::vector<DeliveryRow>& rows, const NoteJob& job);

// Transport record: 13 rows a page.
inline constexpr int kTransportRowsPerPage = 13;
int transportPageCount(int rowCount);

// Where a layout puts a row's texts and where their cells end (inches), how its rows follow each
// other; whether a name of more than 10 characters goes on two lines, in the band from bandTop to
// bandBottom of the row's Y.
struct TransportColumns {
    float firstBase, step;
    NoteCell name, maker, spec, batch, expiry, quantity;
    bool splitNames;
    float bandTop, bandBottom;
};

// The page routines of one transport record job; each takes the page's rows from the current
// one on and leaves the cursor on the first row of the next page.
class TransportPrinter {
public:
    // sendingUnit: the own unit (yutext); the sender is the current user's display name.
    TransportPrinter(TMWPrintObject& p, const std::vector<NoteRow>& rows, const QString& sendingUnit,
                     double BottomMargin = printjob::kNoteBottomMargin);

    void printTransportPageRuled(int pageIndex);
    void printTransportPagePlain(int pageIndex);

    size_t cursor() const { return cursor_; }

private:
    const NoteRow* current() const { return cursor_ < rows_.size() ? &rows_[cursor_] : nullptr; }
    // The date line with the note number of the page's first row.
    void dateLine(float y);
    // Takes and prints up to 13 rows; the receiving unit of the last row taken, empty when none.
    QString takePageRows(const TransportColumns& c);

    TMWPrintObject& p_;
    const std::vector<NoteRow>& rows_;
    QString sendingUnit_;
    double bottomMargin_;
    size_t cursor_ = 0;
};

// The job for a confirmed note's rows: set-up, every page in job.ruled's layout, preview or print
// (job.title is not used). False when the job did not start; else what Quit returns.
bool printTransportRecord(TMWPrintObject& p, const std::vector<NoteRow>& rows, const QString& sendingUnit,
                          const NoteJob& job);
