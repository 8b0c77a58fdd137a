#pragma once
// The printed out-bound note (出库单) and return note (退货单): their rows, the amount in
// capital numerals, and the two page layouts (ruled for blank paper, plain for pre-printed forms).
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

#include "common/printJob.h"

class ResultSet;

// Raised by the amount helpers; the message is "数值过大!".
class AmountError : public std::runtime_error {
public:
    AmountError();
    QString message() const;
};

// Whole fen of an amount: its decimal text rounded to two places, halves away from zero.
// Throws AmountError when the fen need more than 18 digits.
qint64 amountFen(double amount);
// Fen as yuan with at most two decimals and no trailing zeros ("0.3", "1200", "-1.05").
QString fenText(qint64 fen);
// The amount in Chinese capital numerals ("壹仟零壹元整"); throws AmountError.
QString amountInCapitals(double amount);
QString fenInCapitals(qint64 fen);

// One stock journal row of a note joined with its batch master row.
struct NoteRow {
    QString rikaudate;
    QString ricudanho;
    QString rucudawei;
    int ricutype = 0;
    QVariant wanli;  // null when the row has none
    int yesnomain = 0;
    QString cname;
    QString ridanwei;
    QVariant bijianfa;
    QString yibinho;
    QString jisixio;
    qint64 su = 0;
    QVariant danwei;
    QVariant wendu;
    QVariant sofei;
    QVariant weigei;  // the batch's dose size (规格)

    // Positive for out-going movements, negative for returns from lower units.
    qint64 quantity() const { return -su; }
    // Quantity times price in whole fen; throws AmountError.
    qint64 amountFen() const;
    bool syringe() const { return yesnomain == 2 || yesnomain == 3; }
};

// The rows of a result that holds the journal columns and rikau_ci's bijianfa, danwei and weigei
// (where a name occurs twice, the journal's column is read; a missing weigei reads as null).
std::vector<NoteRow> noteRowsFromResult(const ResultSet& r);
// The out-bound movements (type 3) of a confirmed out-bound note, in journal order, each with
// the first master row of its batch; rows without one are left out. Throws DbError.
std::vector<NoteRow> loadOutboundNoteRows(const QString& noteNo);
// Every journal row of a confirmed return note, joined likewise. Throws DbError.
std::vector<NoteRow> loadReturnNoteRows(const QString& noteNo);

// "2024年3月5日": the numbers without leading zeros.
QString chineseDateText(const QDate& d);
// The notes' font "宋体" in black.
void setNoteFont(TMWPrintObject& p, int size, TFontStyles style = 0);
// What every page of the main window's notes begins with: when not the first page a new page
// and its set-up, then progress, automatic paging off, inches and the 16-point bold font.
void beginNotePage(TMWPrintObject& p, int pageIndex, double BottomMargin);
// Starts the job, runs the page routines and ends the job (preview or print). False when the
// job did not start or an amount was too large (the message is shown and the job ends without
// output); else what the engine's Quit returns. Any other failure aborts the job and passes on.
bool runNoteJob(TMWPrintObject& p, bool preview, double BottomMargin, const std::function<void()>& pages,
                TPrinterOrientation orientation = poPortrait);

// Page count of a note: 12 places a page.
int notePageCount(int rowCount);
inline constexpr int kNoteRowsPerPage = 12;

// Room the forms keep between a text and the rule right of it, and the next column's text.
inline constexpr float kInset = 0.01f;
inline constexpr float kGap = 0.03f;

// Where a text of a row stands and where its cell ends (inches); a negative X: not printed.
struct NoteCell {
    float x, right;
};
// The cells of a row in one layout; the batch number's offset from the row's base; the band, from
// the row's base, that a text split on two lines stands in.
struct NoteColumns {
    NoteCell name, maker, lot, batch, expiry, quantity, wendu, price, amount, user;
    float batchDy;
    float bandTop, bandBottom;
};

// The page routines of one note job; they walk the rows from the current one and leave the
// cursor on the first row of the next page.
class NotePrinter {
public:
    NotePrinter(TMWPrintObject& p, const std::vector<NoteRow>& rows, bool returnNote, const QString& title,
                double BottomMargin = printjob::kNoteBottomMargin);

    void printNotePageRuled(int pageIndex, int pageCount);
    void printNotePagePlain(int pageIndex);
    // The nine vertical rules of one row band, at the header band's places from X0.
    void drawNoteRowRules(float X0, float top, float bottom);

    size_t cursor() const { return cursor_; }

private:
    const NoteRow* current() const { return cursor_ < rows_.size() ? &rows_[cursor_] : nullptr; }
    // New page when not the first, progress, paging off, inches, title font; the date line text.
    QString pageBeginning(int pageIndex);
    // Takes the page's 12 places: prints each row but syringes in consecutive slots from
    // firstBase, calls afterRow with each printed row's base, and returns the page total in fen.
    // signer, when given, receives the last manager name of the rows taken ("-" for none).
    qint64 takePageRows(const NoteColumns& c, float firstBase, float step, QString* signer,
                        const std::function<void(float base)>& afterRow);

    TMWPrintObject& p_;
    const std::vector<NoteRow>& rows_;
    bool returnNote_;
    QString title_;
    double bottomMargin_;
    size_t cursor_ = 0;
};

// What a note command takes from its window.
struct NoteJob {
    QString title;         // Fcusutext or Fdeisutext
    bool ruled = true;     // "打印表格线"
    bool preview = true;   // "打印预览"
    double BottomMargin = printjob::kNoteBottomMargin;
};

// Prepares the job, prints every page of the rows in the chosen layout and ends the job
// (preview or print). False when the job did not start or an amount was too large (the
// message is shown and the job ends without output); else what the engine's Quit returns.
bool printNoteRows(TMWPrintObject& p, const std::vector<NoteRow>& rows, bool returnNote, const NoteJob& job);
// The commands "打印出库单" and "打印退货单" for a confirmed note number. Throws DbError.
bool printOutboundNote(TMWPrintObject& p, const QString& noteNo, const NoteJob& job);
bool printReturnNote(TMWPrintObject& p, const QString& noteNo, const NoteJob& job);
