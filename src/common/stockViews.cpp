/*
 * Builds the trees, figures and grids of the stock windows and carries a note from entered lines
 * to the journal rikau_n. stageLine puts one entered line into a staging table after checking it
 * against the batch's rest less what is staged already. confirmOnPage then has confirmStagedNote
 * move the staged lines into the journal in one transaction, and renumbers them when the note
 * number was taken meanwhile. All database work goes through the shared DataModule1. Table names,
 * field names and SQL expressions passed in become part of the statement text, so they must come
 * from code and not from typed input; values are bound.
 */
#include "common/stockViews.h"

#include "common/stockRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>
#include <cmath>

#include "db/dataModuleUnit1.h"
#include "db/displayTexts.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "platform/ui.h"

namespace stockviews {

namespace {

// The number kept at column 0 of a node. Its meaning depends on the node: a category holds its
// ctype or ID, a vaccine its ID, and root, year, month and note nodes hold 0.
constexpr int kStateRole = Qt::UserRole;

QIcon standardIcon(QStyle::StandardPixmap p)
{
    return QApplication::style()->standardIcon(p);
}

}  // namespace

// Null and empty text both count as absent; a numeric 0 is present, since its text is "0".
bool present(const QVariant& v)
{
    return !v.isNull() && !v.toString().isEmpty();
}

// Halves go away from zero: 0.125 becomes 12.5, then 13, then 0.13, and -0.125 becomes -0.13.
double roundCents(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// ---- tree nodes ----------------------------------------------------------------------------

int nodeLevel(const QTreeWidgetItem* item)
{
    // Starting at -1 makes a null item -1 and a root 0. In the vaccine tree a category is then 1
    // and a vaccine 2, the level stageLine tests for.
    int level = -1;
    for (; item; item = item->parent())
        ++level;
    return level;
}

// A null item gives 0, the same as a root, so the result alone does not tell whether a node was
// there.
int stateIndex(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kStateRole).toInt() : 0;
}

QTreeWidgetItem* selectedNode(QTreeWidget* tree)
{
    // Qt can keep a current item that is not selected, so both are required before a node counts
    // as chosen.
    QTreeWidgetItem* item = tree->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int state, const QIcon& icon)
{
    // The constructor appends the item to its parent, which owns it from then on; clearing the
    // tree deletes it.
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, kStateRole, state);
    if (!icon.isNull())
        item->setIcon(0, icon);
    return item;
}

QIcon categoryIcon()
{
    return standardIcon(QStyle::SP_DirIcon);
}

QIcon vaccineIcon()
{
    return standardIcon(QStyle::SP_FileIcon);
}

QTreeWidgetItem* fillVaccineTree(QTreeWidget* tree, const QString& rootText, CategoryState state)
{
    // Read before the tree is cleared, so a failure of this query leaves the old nodes standing.
    const ResultSet cats = DataModule1->query(QStringLiteral("select * from sanbintype order by clindex, ID"));
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{rootText});
    root->setData(0, kStateRole, 0);
    const QIcon icon = categoryIcon();
    // Decides what stateIndex later returns for a category node: its class number or its row ID.
    const QString stateField = state == CategoryState::Class ? QStringLiteral("ctype") : QStringLiteral("ID");
    for (int r = 0; r < cats.rowCount(); ++r) {
        const QString name = cats.value(r, QStringLiteral("yimztye")).toString();
        QTreeWidgetItem* node = addNode(root, name, intOf(cats.value(r, stateField)), icon);
        addVaccineNodes(node, name);
    }
    return root;
}

void addVaccineNodes(QTreeWidgetItem* category, const QString& categoryName)
{
    // Vaccines are tied to their category by its name, not by an ID, so a renamed category finds
    // its vaccines only if their yimztye is changed with it.
    const ResultSet types = DataModule1->query(
        QStringLiteral("select * from sanbintype_zi where yimztye = ? order by clindex, ID"), {categoryName});
    const QIcon icon = vaccineIcon();
    for (int r = 0; r < types.rowCount(); ++r)
        addNode(category, types.value(r, QStringLiteral("cname")).toString(),
                intOf(types.value(r, QStringLiteral("ID"))), icon);
}

void fillNoteTree(QTreeWidget* tree, const QString& rootText, const QList<int>& movementTypes)
{
    QStringList types;
    for (int t : movementTypes)
        types << QString::number(t);
    // One row per note number of these types, represented by the note's first row.
    const ResultSet notes = DataModule1->query(
        QStringLiteral("select ID, ricudanho, rikaudate, strftime('%Y', rikaudate) as y, strftime('%m', rikaudate) as m "
                       "from rikau_n where ID in (select min(ID) from rikau_n where ricutype in (%1) group by ricudanho) "
                       "order by rikaudate, ID")
            .arg(types.join(QLatin1Char(','))));
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{rootText});
    root->setData(0, kStateRole, 0);
    const QIcon yearIcon = categoryIcon();
    QTreeWidgetItem* lastNote = nullptr;
    for (int r = 0; r < notes.rowCount(); ++r) {
        const QVariant y = notes.value(r, QStringLiteral("y"));
        // strftime yields null for a missing or unreadable date; such a note has no year to stand
        // under and is left out.
        if (!present(y))
            continue;
        const QString year = y.toString();
        // The conversion to a number drops the leading zero: "03" becomes "3", the form that the
        // month nodes are compared in.
        const QString month = QString::number(notes.value(r, QStringLiteral("m")).toInt());
        QTreeWidgetItem* yearNode = nullptr;
        for (int i = 0; i < root->childCount() && !yearNode; ++i)
            if (root->child(i)->text(0) == year)
                yearNode = root->child(i);
        if (!yearNode)
            yearNode = addNode(root, year, 0, yearIcon);
        QTreeWidgetItem* monthNode = nullptr;
        // A month node reads "3 月", so only the part before the blank is compared.
        for (int i = 0; i < yearNode->childCount() && !monthNode; ++i)
            if (yearNode->child(i)->text(0).section(QLatin1Char(' '), 0, 0) == month)
                monthNode = yearNode->child(i);
        if (!monthNode)
            monthNode = addNode(yearNode, month + QStringLiteral(" 月"), 0);
        const QString number = notes.value(r, QStringLiteral("ricudanho")).toString();
        // A number of five characters or fewer gets no node of its own, though its year and month
        // nodes have been made by now.
        if (number.length() > 5)
            lastNote = addNode(monthNode, number, 0);
    }
    // The rows came in date order, so this is the latest note shown; its month, year and root are
    // opened to bring it into view.
    if (lastNote) {
        for (QTreeWidgetItem* p = lastNote->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->setCurrentItem(lastNote);
        tree->scrollToItem(lastNote);
    }
}

// ---- figures -------------------------------------------------------------------------------

YearFigures yearFigures(const QString& name, bool receiptsAndIssuesOnly)
{
    const auto hold = DataModule1->hold();
    YearFigures f;
    DataModule1->getoldnian(name, f.lastYearRest);
    const QString year = QString::number(sysclock::today().year());
    // This fixed condition fills both %1 markers below; the %Y in the statement has no digit after
    // the sign and is left alone by arg.
    const QString types = receiptsAndIssuesOnly ? QStringLiteral("ricutype in (0, 1, 3, 4)") : QStringLiteral("1");
    const ResultSet io = DataModule1->query(
        QStringLiteral("select sum(case when %1 and su > 0 then su else 0 end) as pin, "
                       "sum(case when %1 and su < 0 then su else 0 end) as pout, "
                       "sum(case when ricutype = 2 and su > 0 then su else 0 end) as backin, "
                       "sum(case when ricutype = 2 then su else 0 end) as back "
                       "from rikau_n where cname = ? and strftime('%Y', rikaudate) = ?")
            .arg(types),
        {name, year});
    f.in = intOf(io.field(QStringLiteral("pin")));
    // Issues are negative in the journal and are turned positive here. With 100 left from last
    // year, 50 in and a pout of -30, out is 30 and rest is 100 + 50 - 30 = 120.
    f.out = -intOf(io.field(QStringLiteral("pout")));
    // The narrower figures count only the positive rows of type 2; the others take the net of both
    // signs. Neither enters the rest.
    f.returns = intOf(io.field(receiptsAndIssuesOnly ? QStringLiteral("backin") : QStringLiteral("back")));
    f.rest = f.lastYearRest + f.in - f.out;
    f.returnsRest = 0;
    return f;
}

QString yearFiguresText(const YearFigures& f)
{
    return QStringLiteral("去年剩余：%1 今年剩余：%2  今年入库：%3  今年出库：%4 今天年总退苗：%5 今年退苗剩余：%6")
        .arg(f.lastYearRest)
        .arg(f.rest)
        .arg(f.in)
        .arg(f.out)
        .arg(f.returns)
        .arg(f.returnsRest);
}

// Each entry is the total up to and including its row, so the order of the rows matters: 10, -3, 5
// gives 10, 7, 12.
QVector<qint64> runningSums(const ResultSet& rows, int column)
{
    QVector<qint64> sums;
    sums.reserve(rows.rowCount());
    qint64 s = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        s += rows.value(r, column).toLongLong();
        sums << s;
    }
    return sums;
}

// ---- note numbers and packing ---------------------------------------------------------------

QString newNoteNumber(const QString& prefix, const QString& numbersTable)
{
    const auto hold = DataModule1->hold();
    const QDate today = sysclock::today();
    const ResultSet newest =
        DataModule1->query(QStringLiteral("select * from %1 order by ID desc limit 1").arg(numbersTable));
    // The highest ID in the numbers table serves as the counter; confirmStagedNote adds a row
    // there for each confirmed note.
    qint64 n = newest.isEmpty() ? 0 : newest.field(QStringLiteral("ID")).toLongLong();
    // When the newest number lacks this year's digits, the table is emptied and counting restarts
    // at 0. Older numbers remain in the journal, which is why numberTaken looks there too.
    if (!newest.isEmpty() && !newest.field(QStringLiteral("DanHo")).toString().contains(QString::number(today.year()))) {
        DataModule1->exec(QStringLiteral("delete from %1").arg(numbersTable));
        n = 0;
    }
    // With n = 17 on 5 March 2024 this gives the prefix followed by 20240305017. Nothing is
    // reserved yet: another station may confirm the same number first, and confirmStagedNote
    // checks again.
    QString number = prefix + today.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('0') + QString::number(n);
    // Unused in the journal and among the confirmed numbers, whose column is unique.
    while (numberTaken(numbersTable, number))
        number += QString::number(RandomBelow(99));
    return number;
}

QString getPackText(const QString& name, const QString& batch, double quantity)
{
    const auto hold = DataModule1->hold();
    const QString sql = QStringLiteral("select zi, xiaohe, dahe, daxian from yimaoqaokau "
                                       "where cname = ? and yibinho = ? order by ID limit 1");
    // The batch's own packing comes first, then the vaccine's row with batch "*"; when neither
    // exists the text is "-".
    ResultSet r = DataModule1->query(sql, {name, batch});
    if (r.isEmpty())
        r = DataModule1->query(sql, {name, QStringLiteral("*")});
    if (r.isEmpty())
        return QStringLiteral("-");
    return PackingText(quantity, intOf(r.value(0, 0)), intOf(r.value(0, 1)), intOf(r.value(0, 2)),
                       intOf(r.value(0, 3)));
}

int vaccineOrder(const QString& name)
{
    return intOf(DataModule1->query(QStringLiteral("select clindex from sanbintype_zi where cname = ? order by ID limit 1"),
                                    {name})
                     .value(0, 0));
}

// ---- rows and grids ------------------------------------------------------------------------

int Rows::index(const QString& field) const
{
    // Case is ignored, as SQLite does for column names, and the first match wins when a name
    // occurs twice.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Rows::value(int row, const QString& field) const
{
    const int c = index(field);
    // An absent row or unknown field yields an invalid QVariant, so callers need not test the
    // index first.
    if (!has(row) || c < 0)
        return {};
    return rows.at(row).value(c);
}

Rows rowsOf(const ResultSet& r)
{
    return Rows{r.columns(), r.rows()};
}

void insertRow(const QString& table, const Values& values)
{
    // Names and marks grow in step with the bound values, so the nth mark belongs to the nth
    // column: two pairs a and b give "(a,b) values (?,?)".
    QStringList names, marks;
    QVariantList params;
    for (const auto& [name, value] : values) {
        names << name;
        marks << QStringLiteral("?");
        params << value;
    }
    DataModule1->exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(',')),
                      params);
}

// Changes only the rows in memory and the grid, not the database. The cursor moves to the row that
// took the removed one's place: dropping row 2 of three selects row 1, and dropping the only row
// gives -1.
void dropRow(DbGrid* grid, Rows& rows, int row)
{
    if (!rows.has(row))
        return;
    rows.rows.removeAt(row);
    grid->setRows(rows.fields, rows.rows);
    grid->setCurrentDataRow(qMin(row, int(rows.rows.size()) - 1));
}

void deleteStagedLine(const QString& table, const Rows& staged, int row, DbGrid* grid,
                      const std::function<void()>& reopen)
{
    // The ID must be read before reopen, which may refill the rows that staged refers to; the size
    // below is read after it for the same reason.
    DataModule1->exec(QStringLiteral("delete from %1 where ID = ?").arg(table), {staged.value(row, QStringLiteral("ID"))});
    reopen();
    grid->setCurrentDataRow(qMin(row, int(staged.rows.size()) - 1));
}

// A number counts as taken if either the confirmed numbers or the journal hold it; the limit
// applies to the union as a whole.
bool numberTaken(const QString& numbersTable, const QString& number)
{
    return !DataModule1
                ->query(QStringLiteral("select 1 from %1 where DanHo = ? "
                                       "union all select 1 from rikau_n where ricudanho = ? limit 1")
                            .arg(numbersTable),
                        {number, number})
                .isEmpty();
}

// Writes the staged lines to the journal, adds batch master rows for new batches, empties the
// staging table and records the number. An exception anywhere inside rolls everything back, so a
// refused note keeps its staged lines for another try.
void confirmStagedNote(const StagedNote& note)
{
    DataModule1->transaction([&] {
        // Checked inside the transaction, together with the writes that depend on it. A note
        // without a number field skips the check.
        if (!note.numberField.isEmpty() && numberTaken(note.numbersTable, note.number))
            throw NumberTaken{note.number};
        const ResultSet st = DataModule1->query(QStringLiteral("select * from %1 order by ID").arg(note.stagingTable));
        QList<stockrules::Batch> batches;
        for (int r = 0; r < st.rowCount(); ++r) {
            const stockrules::Batch b{st.value(r, QStringLiteral("cname")).toString(),
                                      st.value(r, QStringLiteral("yibinho")).toString()};
            // Each batch is listed once, in the order of the lines, so a refusal names the
            // earliest batch that falls short.
            if (!batches.contains(b))
                batches << b;
        }
        // Has to be read before the first journal insert, or the rests would already contain this
        // note. An empty belowZeroText turns the rule off, and the map stays empty.
        const QHash<stockrules::Batch, qint64> before =
            note.belowZeroText.isEmpty() ? QHash<stockrules::Batch, qint64>{} : stockrules::restsOf(batches);
        for (int r = 0; r < st.rowCount(); ++r) {
            auto v = [&st, r](const char* f) { return st.value(r, QLatin1String(f)); };
            bool ok = true;
            // ok can turn false only when the field is read directly; a quantity from quantityOf
            // is judged by its sign alone.
            const qint64 q = note.quantityOf ? note.quantityOf(st, r) : st.value(r, note.quantityField).toLongLong(&ok);
            if (!ok || q <= 0)
                throw LineRefused{note.refusedText.arg(v("cname").toString(), v("yibinho").toString())};
            // q is positive here; journalRow receives it and decides the sign that goes into su.
            insertRow(QStringLiteral("rikau_n"), note.journalRow(st, r, q));

            const ResultSet known = DataModule1->query(
                QStringLiteral("select 1 from rikau_ci where cname = ? and yibinho = ? limit 1"),
                {v("cname"), v("yibinho")});
            // A master row that exists is left as it is. Two lines of one new batch add a single
            // row, because the second line's query sees the insert of the first.
            if (known.isEmpty()) {
                Values batch;
                // These columns carry the same names in the staging table and in rikau_ci, so a
                // column added here must exist in both.
                for (const char* f : {"cname", "barcode", "ridanwei", "yiji", "weigei", "yibinho", "biweiho",
                                      "bijianfa", "danwei", "bazu", "zi", "xiaohe", "dahe", "daxian"})
                    batch.append({QLatin1String(f), v(f)});
                batch.append({QStringLiteral("dates"), note.batchDate(st, r)});
                insertRow(QStringLiteral("rikau_ci"), batch);
            }
        }
        // Judged after all lines are in, so lines of one batch count together: with a rest of 100,
        // lines taking 60 and 50 leave -10 and the note is refused.
        if (!note.belowZeroText.isEmpty()) {
            try {
                stockrules::refuseBelowZero(batches, before);
            } catch (const stockrules::BelowZero& e) {
                // Turned into LineRefused so that callers handle one kind of refusal. A rest that
                // was negative already is shown as 0.
                throw LineRefused{note.belowZeroText.arg(e.name, e.batch).arg(qMax<qint64>(0, e.before))};
            }
        }
        // Runs in the same transaction, so its failure undoes the note as well; st is still at
        // hand though the staging table is emptied next.
        if (note.alsoWrite)
            note.alsoWrite(st);
        // The whole table is emptied, so it must hold the lines of this one note only.
        DataModule1->exec(QStringLiteral("delete from %1").arg(note.stagingTable));
        DataModule1->exec(QStringLiteral("insert into %1 (DanHo) values (?)").arg(note.numbersTable), {note.number});
    });
}

QVariant fieldOf(const Values& values, const QString& field)
{
    // Compares names exactly, unlike Rows::index; a name in another case is not found and gives an
    // invalid QVariant.
    for (const auto& [name, value] : values)
        if (name == field)
            return value;
    return {};
}

void stageLine(const StagedLine& line)
{
    if (!hasRight(line.page, line.right))
        return;
    try {
        // Comes before the node is checked, so a number may be made even when no line follows.
        if (line.makeNumber)
            line.makeNumber();
        QTreeWidgetItem* node = selectedNode(line.tree);
        if (!node || (line.vaccineNodeOnly && nodeLevel(node) != 2))
            return;
        // An empty optional means there is nothing to stage, and the command ends without a
        // message from here.
        const std::optional<Values> row = line.enter(node);
        if (!row)
            return;
        if (!line.takenExpr.isEmpty()) {
            // The new line is not in the staging table yet, so its quantity is compared with what
            // the earlier lines leave over.
            const QString refusal = aboveRestText(
                line.stagingTable, line.takenExpr, fieldOf(*row, QStringLiteral("cname")).toString(),
                fieldOf(*row, QStringLiteral("yibinho")).toString(), line.takenOf(*row), line.aboveStockText);
            if (!refusal.isEmpty()) {
                ui::info(line.page, refusal);
                return;
            }
        }
        insertRow(line.stagingTable, *row);
        // The rows are reloaded before the grid moves to its last line, so that the new line can
        // be among them.
        line.reopen();
        if (line.grid)
            line.grid->last();
    } catch (const DbError& e) {
        ui::error(line.page, e.message());
    }
}

qint64 restLessStaged(const QString& table, const QString& takenExpr, const QString& name, const QString& batch,
                      const QVariant& exceptId)
{
    // With 100 in the journal and staged lines of 30 and 20 the result is 50; passing the ID of
    // the 20 line as exceptId gives 70, the room that line has when it is edited. A null exceptId
    // counts every staged line.
    const ResultSet r = DataModule1->query(
        QStringLiteral("select (select coalesce(sum(su), 0) from rikau_n where cname = ? and yibinho = ?) - "
                       "(select coalesce(sum(%1), 0) from %2 where cname = ? and yibinho = ? and (? is null or ID <> ?))")
            .arg(takenExpr, table),
        {name, batch, name, batch, exceptId, exceptId});
    return r.value(0, 0).toLongLong();
}

QString aboveRestText(const QString& table, const QString& takenExpr, const QString& name, const QString& batch,
                      qint64 taken, const QString& text, const QVariant& exceptId)
{
    // A line that takes nothing cannot exceed the rest and needs no query; an empty text means
    // accepted.
    if (taken <= 0)
        return {};
    const qint64 rest = restLessStaged(table, takenExpr, name, batch, exceptId);
    // Taking exactly the rest is allowed. With 50 left, 50 passes and 60 returns the text with 50
    // in it; a negative rest is shown as 0.
    return taken > rest ? text.arg(name, batch).arg(qMax<qint64>(rest, 0)) : QString();
}

// Gives the staged lines of the note a fresh number and returns it.
static QString renumberStagedNote(const StagedNote& note, const std::function<QString()>& freshNumber)
{
    QString fresh;
    // freshNumber runs inside because it may write too, as newNoteNumber does when it empties the
    // numbers table; both changes then stand or fall together. The update has no condition, so
    // every staged line gets the new number.
    DataModule1->transaction([&] {
        fresh = freshNumber();
        DataModule1->exec(QStringLiteral("update %1 set %2 = ?").arg(note.stagingTable, note.numberField), {fresh});
    });
    return fresh;
}

// Returns true only when the note was written. After a taken number the lines are renumbered but
// not confirmed: the operator sees the new number and has to confirm again.
bool confirmOnPage(QWidget* page, const StagedNote& note, QLabel* number, const std::function<QString()>& freshNumber,
                   const std::function<void()>& reopen)
{
    try {
        confirmStagedNote(note);
        return true;
    } catch (const LineRefused& e) {
        ui::info(page, e.message);
    } catch (const NumberTaken& e) {
        // Needs its own try, since the DbError handler further down does not catch what is thrown
        // inside this one.
        try {
            number->setText(renumberStagedNote(note, freshNumber));
            reopen();
            ui::info(page, QStringLiteral("单号%1已被使用，已换成新单号%2，请再确认一次。").arg(e.number, number->text()));
        } catch (const DbError& err) {
            DataModule1->WriteErrorLog(QStringLiteral("confirmStagedNote: ") + err.message());
            ui::error(page, err.message());
        }
    } catch (const DbError& e) {
        // A note that could not be confirmed is worth a line in the log, also on a full disk.
        DataModule1->WriteErrorLog(QStringLiteral("confirmStagedNote: ") + e.message());
        ui::error(page, e.message());
    }
    return false;
}

QHash<QString, qint64> stagedFromBatches(const QString& table, const QString& quantityExpr, const QString& name,
                                         const QVariant& exceptId)
{
    // Only batches with staged lines get an entry, so a missing key means nothing is staged. As in
    // restLessStaged, exceptId leaves out the line being edited.
    const ResultSet r = DataModule1->query(
        QStringLiteral("select yibinho, sum(%1) from %2 where cname = ? and (? is null or ID <> ?) group by yibinho")
            .arg(quantityExpr, table),
        {name, exceptId, exceptId});
    QHash<QString, qint64> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.insert(r.value(i, 0).toString(), r.value(i, 1).toLongLong());
    return out;
}

void applyGridLook(DbGrid* g)
{
    g->setFrameShape(QFrame::NoFrame);
    g->setTitleSort(true);
    // A TColor number holds blue in its high byte and red in its low one, so these must pass
    // through fromTColor rather than be read as RGB.
    g->setEvenRowColor(dbgrid::fromTColor(16765650));
    g->setFixedColor(dbgrid::fromTColor(16744448));
    g->setFooterVisible(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void useWordsOf(DbGrid* g, const QString& queryObject)
{
    // Both functions outlive this call inside the grid, so they hold queryObject by copy; a
    // reference would dangle. The first tells whether a field is shown in words, the second gives
    // the words.
    g->setDisplayTexts(
        [queryObject](const QString& f) { return displayTexts::fieldMap(queryObject, f) != displayTexts::WordMap::None; },
        [queryObject](const QString& f, const QVariant& v) { return displayTexts::fieldText(queryObject, f, v); });
}

// ---- commands ------------------------------------------------------------------------------

bool holdsRight(quint32 right)
{
    // One shared bit is enough: with rights 5, asking for 4 succeeds and asking for 2 fails, while
    // a mask of 6 passes through its 4.
    return (LoginRights & right) != 0;
}

// Tells the operator on refusal, so it suits the start of a command; holdsRight gives the same
// answer silently.
bool hasRight(QWidget* parent, quint32 right)
{
    if (holdsRight(right))
        return true;
    ui::info(parent, QStringLiteral("您没有权限，您不能操作！"));
    return false;
}

void setPanelText(const QList<QLabel*>& panels, int panel, const QString& text)
{
    // value gives a null pointer for an index outside the list, so a window with fewer panels is
    // simply skipped.
    if (QLabel* l = panels.value(panel)) {
        l->setText(text);
        // The whole text where a narrow window cuts it.
        l->setToolTip(text);
    }
}

void enable(QAbstractButton* b, bool on)
{
    // A null button is accepted, for windows that lack the command.
    if (b)
        b->setEnabled(on);
}

}  // namespace stockviews
