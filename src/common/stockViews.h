#pragma once
// Pieces the stock workspaces share: the category and vaccine tree, the note tree, the yearly
// figures of a vaccine, note numbers, the packing text of a quantity, grid rows kept in memory
// and the look of the grids.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ResultSet;
namespace dbgrid {
class DbGrid;
}

namespace stockviews {

// ---- small value helpers --------------------------------------------------------------------

bool present(const QVariant& v);   // neither null nor empty
// An amount in cents, as the Numeric(8,2) columns hold it.
double roundCents(double v);

// ---- tree nodes ----------------------------------------------------------------------------

// Levels: 0 root, 1 category (or year), 2 vaccine (or month), 3 note.
int nodeLevel(const QTreeWidgetItem* item);
int stateIndex(const QTreeWidgetItem* item);
// The current node when it is also selected, else null.
QTreeWidgetItem* selectedNode(QTreeWidget* tree);
QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int state, const QIcon& icon = {});
QIcon categoryIcon();
QIcon vaccineIcon();

// What a category node carries as its state index.
enum class CategoryState { Class, Id };

// Clears the tree and builds root, categories (in clindex order) and their vaccine types;
// returns the root. Nothing is selected or expanded.
QTreeWidgetItem* fillVaccineTree(QTreeWidget* tree, const QString& rootText, CategoryState state);
// Adds the vaccine types of one category under its node (state index = the type's ID).
void addVaccineNodes(QTreeWidgetItem* category, const QString& categoryName);

// Clears the tree and builds root, years, months ("3 月") and the note numbers of the journal
// rows of the given movement types; numbers of 5 characters or fewer add no leaf. The last
// leaf is selected and shown.
void fillNoteTree(QTreeWidget* tree, const QString& rootText, const QList<int>& movementTypes);

// ---- figures -------------------------------------------------------------------------------

struct YearFigures {
    int lastYearRest = 0;
    int in = 0;       // positive su of this year
    int out = 0;      // minus the negative su of this year
    int returns = 0;  // su of this year's returns from lower units
    int rest = 0;     // lastYearRest + in - out
    int returnsRest = 0;
};
// The calendar year's figures of a vaccine; with receiptsAndIssuesOnly the in and out sums take
// movement types 0, 1, 3 and 4 only, else every type.
YearFigures yearFigures(const QString& name, bool receiptsAndIssuesOnly);
// "去年剩余：R 今年剩余：REST  今年入库：IN  今年出库：OUT 今天年总退苗：RET 今年退苗剩余：0".
QString yearFiguresText(const YearFigures& f);

// Running sums of one column over the rows in their order.
QVector<qint64> runningSums(const ResultSet& rows, int column);

// ---- note numbers and packing ---------------------------------------------------------------

// prefix + today's yyyymmdd + "0" + the newest ID of the numbers table (0 when empty); the table
// is emptied first when its newest number is not of this year. A number already used in the
// journal or in the table gets RandomBelow(99) digits appended until it is free.
QString newNoteNumber(const QString& prefix, const QString& numbersTable);

// The packing text of a quantity of one batch by its yimaoqaokau row (or the vaccine's "*" row);
// "-" without either.
QString getPackText(const QString& name, const QString& batch, double quantity);

// The order (clindex) of a vaccine type by its name; 0 when there is none.
int vaccineOrder(const QString& name);

// ---- rows and grids ------------------------------------------------------------------------

// Rows of a grid as a window keeps them, so that a row can be dropped without a reload.
struct Rows {
    QStringList fields;
    QVector<QVariantList> rows;
    int index(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    bool has(int row) const { return row >= 0 && row < rows.size(); }
};
Rows rowsOf(const ResultSet& r);

// A column list and its values as one insert statement with bound values.
using Values = QVector<std::pair<QString, QVariant>>;
void insertRow(const QString& table, const Values& values);
// The value of one column of such a list; invalid when it is not there.
QVariant fieldOf(const Values& values, const QString& field);

// Drops one row from the rows a grid shows and keeps the current row near it.
void dropRow(dbgrid::DbGrid* grid, Rows& rows, int row);

// Deletes staged line `row` of `staged` from its staging table, reloads the list through
// `reopen` and keeps the grid's current row near it. Throws DbError.
void deleteStagedLine(const QString& table, const Rows& staged, int row, dbgrid::DbGrid* grid,
                      const std::function<void()>& reopen);

// ---- staging one line -----------------------------------------------------------------------

struct StagedLine {
    QWidget* page = nullptr;
    quint32 right = 0;
    std::function<void()> makeNumber;  // the pending note number, when none is pending
    QTreeWidget* tree = nullptr;
    bool vaccineNodeOnly = true;       // only a vaccine node (level 2) stages a line
    QString stagingTable;
    // What a staged row takes from its batch (a column expression: "cusu", "-su"); empty for
    // lines that bring stock in.
    QString takenExpr;
    std::function<qint64(const Values& row)> takenOf;
    QString aboveStockText;            // "%1" the vaccine, "%2" the batch, "%3" what it still holds
    // Presets and shows the dialog for the node; the row to stage, or none when nothing is.
    std::function<std::optional<Values>(QTreeWidgetItem* node)> enter;
    std::function<void()> reopen;      // reloads the staging list
    dbgrid::DbGrid* grid = nullptr;    // the staging grid, which then shows the new line
};

// The right, the pending number, the selected vaccine and the dialog; a line that would take
// more than its batch holds once the other staged lines are out is refused, else it is staged.
void stageLine(const StagedLine& line);

// A batch's journal rest less what the staged lines take from it; the line `exceptId` does not
// count.
qint64 restLessStaged(const QString& table, const QString& takenExpr, const QString& name, const QString& batch,
                      const QVariant& exceptId = {});
// The refusal of a line that takes `taken` from a batch holding less than that once the other
// staged lines are out ("%1" the vaccine, "%2" the batch, "%3" what it still holds); empty when
// the line may be staged.
QString aboveRestText(const QString& table, const QString& takenExpr, const QString& name, const QString& batch,
                      qint64 taken, const QString& text, const QVariant& exceptId = {});

// ---- confirmation of a staged note ----------------------------------------------------------

// A staged line whose quantity is not above 0; the whole note is refused.
struct LineRefused {
    QString message;
};

// The pending note number was recorded by another note meanwhile; nothing is written.
struct NumberTaken {
    QString number;
};

struct StagedNote {
    QString stagingTable;   // zuxianqikau, riLisikau
    QString quantityField;  // the staged quantity, which must be a whole number above 0
    // When set, gives the staged quantity in place of quantityField (0 refuses the line).
    std::function<qint64(const ResultSet& staged, int row)> quantityOf;
    QString refusedText;    // "%1" the vaccine, "%2" the batch
    QString numbersTable;   // cuDanHo, riDanHo
    QString number;         // the pending note number
    QString numberField;    // the staged column holding it (cudanho, ridanho); empty: not checked
    // When set, the note is refused whole when a batch would go below zero: "%1" the vaccine,
    // "%2" the batch, "%3" its stock.
    QString belowZeroText;
    // The journal row of a staged row with its quantity.
    std::function<Values(const ResultSet& staged, int row, qint64 quantity)> journalRow;
    // The production date of a new batch row.
    std::function<QVariant(const ResultSet& staged, int row)> batchDate;
    // When set, runs in the same transaction after the journal rows, with the staged rows.
    std::function<void(const ResultSet& staged)> alsoWrite;
};

// True when a note table or a journal row holds the number already.
bool numberTaken(const QString& numbersTable, const QString& number);

// In one transaction: every staged row, in ID order, becomes a journal row, and its batch a row of
// rikau_ci when that vaccine has none of that batch yet; then the staging table is emptied and the
// number recorded. Throws LineRefused, NumberTaken or DbError, and then nothing is written.
void confirmStagedNote(const StagedNote& note);

// confirmStagedNote with its failures shown on the page. A refusal or a database error leaves
// everything as it was; a taken number is replaced by `freshNumber` in the staged lines and in
// `number`, the list reloaded through `reopen`, and the operator confirms again. True when the
// note was written.
bool confirmOnPage(QWidget* page, const StagedNote& note, QLabel* number, const std::function<QString()>& freshNumber,
                   const std::function<void()>& reopen);

// The quantities already staged from each batch of a vaccine, by batch; the line `exceptId`
// (the one being corrected) does not count.
QHash<QString, qint64> stagedFromBatches(const QString& table, const QString& quantityExpr, const QString& name,
                                         const QVariant& exceptId = {});

// Flat, no border, sortable titles, alternate rows and fixed cells in the stock colours,
// a footer row, whole-row selection.
void applyGridLook(dbgrid::DbGrid* g);
// Words of coded columns as the grids of one shared query object show them.
void useWordsOf(dbgrid::DbGrid* g, const QString& queryObject);

// ---- commands ------------------------------------------------------------------------------

// True when the current user holds the right; else "您没有权限，您不能操作！" is shown. Every
// command that needs a right asks here.
bool hasRight(QWidget* parent, quint32 right);
// The same without a word.
bool holdsRight(quint32 right);
// Text of a status bar panel; a missing panel is passed over.
void setPanelText(const QList<QLabel*>& panels, int panel, const QString& text);
// A button the page may not have.
void enable(QAbstractButton* b, bool on);

}  // namespace stockviews
