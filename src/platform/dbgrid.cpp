/*
 * Shows a whole query result in a table view with sorting, in-place editing and a painted footer.
 * Rows stay in the order they arrived; a sort only rewrites two index maps, order_ from view to
 * data and position_ back, and the grid's signals and current-record calls speak in data rows. A
 * cell's text goes from the stored value through the column's bound field position to the first
 * text source that applies. The footer asks the model for its texts at each paint, so whatever
 * changes them or the column layout has to trigger a repaint.
 */
#include "platform/dbgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace dbgrid {

Column col(const QString& field, const QString& title, int width)
{
    Column c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

Column sumCol(const QString& field, const QString& title, int width)
{
    Column c = col(field, title, width);
    c.footer = Footer::Sum;
    return c;
}

Column textCol(const QString& field, const QString& title, const QString& footerText, int width)
{
    Column c = col(field, title, width);
    c.footer = Footer::Text;
    c.footerText = footerText;
    return c;
}

QColor fromTColor(int bgr)
{
    // The low byte is red: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives (0, 0, 255). Bits above
    // the lowest 24 are ignored.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

namespace {

// Goes by the stored type, not the content: a text "12" is no number here, so it sorts as text and
// aligns left by default.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isWhole(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong;
}

// Nulls first, numbers by value, everything else by text.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        // Whole numbers are compared as 64-bit integers because doubles cannot tell
        // 9007199254740992 from 9007199254740993.
        if (isWhole(a) && isWhole(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Text goes by character code, so "10" comes before "9" and "Z" before "a".
    return QString::compare(a.toString(), b.toString());
}

QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma precedes a digit when the digits left, itself included, are a multiple of three:
        // in "1234567" at i = 1 and i = 4, giving 1,234,567. Testing i > 0 keeps "123" from
        // starting with a comma.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

}  // namespace

// Everything from the first to the last pattern character is the number pattern; the text before
// and after it is copied as it is. With "#,##0.00", 1234.5 becomes "1234.50" and then "1,234.50".
// A format without pattern characters is returned as is, without the number.
QString formatNumber(double v, const QString& format)
{
    static const QString patternChars = QStringLiteral("0#.,");
    int from = -1, to = -1;
    for (int i = 0; i < format.size(); ++i) {
        if (patternChars.contains(format[i])) {
            if (from < 0)
                from = i;
            to = i;
        }
    }
    if (from < 0)
        return format;
    const QString prefix = format.left(from);
    const QString suffix = format.mid(to + 1);
    const QString pattern = format.mid(from, to - from + 1);
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int maxDec = int(fracPat.count(QLatin1Char('0')) + fracPat.count(QLatin1Char('#')));
    const int minDec = int(fracPat.count(QLatin1Char('0')));
    const int minInt = int(intPat.count(QLatin1Char('0')));

    // The sign is left off here so that it can go in front of the prefix at the end: -5 under
    // "￥0.00" gives -￥5.00.
    QString s = QString::number(std::fabs(v), 'f', maxDec);
    QString ip = s, fp;
    if (const int p = int(s.indexOf(QLatin1Char('.'))); p >= 0) {
        ip = s.left(p);
        fp = s.mid(p + 1);
    }
    // Only decimals that come from '#' may go: "0.0#" shows 2.5 as 2.5 and 2 as 2.0.
    while (fp.size() > minDec && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // With no '0' before the point a lone zero disappears, so "#.00" shows 0.5 as .50.
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    // Padding comes before grouping so that added zeros are grouped too: "0,000" shows 7 as 0,007.
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (intPat.contains(QLatin1Char(',')))
        ip = groupThousands(ip);
    QString number = fp.isEmpty() ? ip : ip + QLatin1Char('.') + fp;
    // The sign depends on the rounded digits as well: -0.001 under "0.00" prints 0.00, not -0.00.
    const bool negative = v < 0 && (number.contains(QRegularExpression(QStringLiteral("[1-9]"))));
    return (negative ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

QString plainText(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Fifteen digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3. Large values switch
    // to an exponent: 1e15 prints as 1e+15.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// ---- model -------------------------------------------------------------------------------

Model::Model(QObject* parent) : QAbstractTableModel(parent) {}

void Model::setColumns(const QVector<Column>& columns)
{
    beginResetModel();
    columns_ = columns;
    // An empty list turns on automatic columns, which bindColumns() rebuilds from the field names
    // at each setRows().
    autoColumns_ = columns.isEmpty();
    bindColumns();
    endResetModel();
}

void Model::setRows(const QStringList& fields, const QVector<QVariantList>& rows)
{
    beginResetModel();
    fields_ = fields;
    rows_ = rows;
    // Both maps need one entry per row, since rowCount() counts rows_ while cells are found
    // through order_. Filling them with 0, 1, 2... is also what drops an earlier sort.
    order_.resize(rows_.size());
    for (int i = 0; i < order_.size(); ++i)
        order_[i] = i;
    position_ = order_;
    sortColumn_ = -1;
    bindColumns();
    endResetModel();
}

void Model::setDisplayTexts(IsCoded isCoded, CodeText text)
{
    beginResetModel();
    isCoded_ = std::move(isCoded);
    codeText_ = std::move(text);
    endResetModel();
}

// Resolves field names to positions once, so that reading a cell needs no search by name. It has
// to run inside a model reset after columns_ or fields_ change; otherwise colField_ points at the
// wrong values. An empty or unknown field gets -1, and its cells read as null.
void Model::bindColumns()
{
    if (autoColumns_) {
        columns_.clear();
        for (const QString& f : fields_)
            columns_.append(col(f, f));
    }
    colField_.resize(columns_.size());
    for (int c = 0; c < columns_.size(); ++c)
        colField_[c] = columns_[c].field.isEmpty() ? -1 : fieldIndex(columns_[c].field);
}

int Model::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Takes a row of the data set, not of the view. An unknown field, a row out of range or a row with
// too few values gives null.
QVariant Model::value(int dataRow, const QString& field) const
{
    const int f = fieldIndex(field);
    if (dataRow < 0 || dataRow >= rows_.size() || f < 0 || f >= rows_[dataRow].size())
        return {};
    return rows_[dataRow][f];
}

QVariant Model::value(int dataRow, int column) const
{
    if (dataRow < 0 || dataRow >= rows_.size() || column < 0 || column >= colField_.size())
        return {};
    const int f = colField_[column];
    if (f < 0 || f >= rows_[dataRow].size())
        return {};
    return rows_[dataRow][f];
}

// Out of range gives -1, which value() answers with null, so the two can be chained without a
// check.
int Model::dataRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < order_.size() ? order_[viewRow] : -1;
}

int Model::viewRow(int dataRow) const
{
    return dataRow >= 0 && dataRow < position_.size() ? position_[dataRow] : -1;
}

// The column's own function wins over coded words, and those over the number format. Both also
// receive null values. The format is applied to anything that converts to a number, including a
// text such as "12"; null and other texts fall through to plain text.
QString Model::textOf(int column, const QVariant& v) const
{
    const Column& c = columns_[column];
    if (c.text)
        return c.text(v);
    if (isCoded_ && codeText_ && !c.field.isEmpty() && isCoded_(c.field))
        return codeText_(c.field, v);
    if (!c.displayFormat.isEmpty() && !v.isNull()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            return formatNumber(d, c.displayFormat);
    }
    return plainText(v);
}

QString Model::cellText(int viewRow, int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    return textOf(column, value(dataRow(viewRow), column));
}

QVariant Model::footerValue(int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    switch (columns_[column].footer) {
    case Footer::Count:
        return QVariant(qint64(rows_.size()));
    case Footer::Sum: {
        // Whole and fractional values are added apart, so a column of integers keeps an exact
        // 64-bit total, while one fractional value makes the result a double. Nulls and texts that
        // are no number are skipped: 2, "1.5" and null give 3.5. Without rows the sum is 0.
        qint64 whole = 0;
        double real = 0;
        bool fractional = false;
        for (int r = 0; r < rows_.size(); ++r) {
            const QVariant v = value(r, column);
            if (v.isNull())
                continue;
            if (isWhole(v)) {
                whole += v.toLongLong();
            } else {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) {
                    real += d;
                    fractional = true;
                }
            }
        }
        return fractional ? QVariant(real + double(whole)) : QVariant(whole);
    }
    default:
        return {};
    }
}

QString Model::footerText(int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    const Column& c = columns_[column];
    switch (c.footer) {
    case Footer::Text:
        return c.footerText;
    case Footer::Sum:
    case Footer::Count: {
        // The total is worked out from all rows at each call; nothing is cached.
        const QVariant v = footerValue(column);
        return c.displayFormat.isEmpty() ? plainText(v) : formatNumber(v.toDouble(), c.displayFormat);
    }
    default:
        return {};
    }
}

// Follows Qt's layout change protocol: announce, remember which record each persistent index
// stands for, reorder, then point the indexes at the new view rows. This is how the current cell
// and the selection stay with their records.
void Model::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read only after the signal, because a selection model may create persistent indexes in
    // answer to it.
    const QModelIndexList before = persistentIndexList();
    QVector<int> dataRows;
    dataRows.reserve(before.size());
    // Taken before order_ is rewritten, since dataRow() reads it.
    for (const QModelIndex& i : before)
        dataRows.append(dataRow(i.row()));

    // Starting from data order, not from the previous sort, makes equal values fall in data order;
    // for an invalid column it is already the result.
    for (int i = 0; i < order_.size(); ++i)
        order_[i] = i;
    if (column >= 0 && column < columns_.size()) {
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = compareValues(value(a, column), value(b, column));
            // Descending flips the test instead of reversing the result, so ties keep data order:
            // 5, 7, 5 in rows 0 to 2 gives rows 1, 0, 2. Equal values must yield false both ways,
            // as the sort needs a strict order.
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        sortColumn_ = column;
    } else {
        sortColumn_ = -1;
    }
    sortOrder_ = order;
    // Builds the inverse map: order_ 2, 0, 1 gives position_ 1, 2, 0.
    for (int v = 0; v < order_.size(); ++v)
        position_[order_[v]] = v;

    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(index(viewRow(dataRows[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int Model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int Model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::EditRole:
        // The editor gets the stored value, not the word or formatted text that the cell shows.
        return value(dataRow(index.row()), index.column());
    case Qt::TextAlignmentRole: {
        const Column& c = columns_[index.column()];
        if (c.alignment)
            return int(c.alignment | Qt::AlignVCenter);
        const QVariant v = value(dataRow(index.row()), index.column());
        // A number shown as words is aligned like text, so this test has to match the first two
        // choices in textOf().
        const bool words = c.text || (isCoded_ && codeText_ && !c.field.isEmpty() && isCoded_(c.field));
        return int((isNumber(v) && !words ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        // Uses the view row, so the stripes stay regular after a sort.
        if (evenColor_.isValid() && index.row() % 2 == 1)
            return evenColor_;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags Model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The default of -1 covers a column out of range. Columns without a data field stay read-only,
    // as there is nothing to store into.
    if (index.isValid() && editHook_ && colField_.value(index.column(), -1) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool Model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int r = dataRow(index.row());
    const int f = colField_[index.column()];
    // The hook comes last, so it is asked only about a cell that exists, and the row changes only
    // once it has accepted the value. The rows are not sorted again: an edited record keeps its
    // place until the next sort.
    if (r < 0 || f >= rows_[r].size() || !editHook_(r, fields_[f], value))
        return false;
    rows_[r][f] = value;
    emit dataChanged(index, index);
    return true;
}

QVariant Model::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_[section].title : QVariant();
    return section + 1;
}

// ---- footer ------------------------------------------------------------------------------

class FooterBar : public QWidget {
public:
    explicit FooterBar(DbGrid* grid) : QWidget(grid), grid_(grid)
    {
        setObjectName(QStringLiteral("footer"));
        // Qt does not erase the background of such a widget, so paintEvent() has to fill the whole
        // area first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), grid_->footerColor().isValid() ? grid_->footerColor() : palette().window().color());
        const QHeaderView* h = grid_->horizontalHeader();
        const QVector<Column>& cols = grid_->gridColumns();
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < cols.size(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            // The header's viewport position already includes horizontal scrolling: a column
            // starting at 300 with the view scrolled by 120 is drawn at 180. It fits here because
            // placeFooter() gives the bar the viewport's left edge.
            const int x = h->sectionViewportPosition(c);
            const int w = h->sectionSize(c);
            // Columns out of sight are skipped before their text is asked for, which saves summing
            // all rows for them.
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            p.setPen(palette().mid().color());
            p.drawLine(cell.right(), 0, cell.right(), height());
            const QString text = grid_->footerText(c);
            if (text.isEmpty())
                continue;
            Qt::Alignment a = cols[c].alignment;
            if (!a)
                a = cols[c].footer == Footer::Text ? Qt::AlignLeft : Qt::AlignRight;
            p.setPen(palette().text().color());
            p.drawText(cell.adjusted(3, 0, -4, 0), int(a | Qt::AlignVCenter), text);
        }
    }

private:
    DbGrid* grid_;
};

// ---- grid --------------------------------------------------------------------------------

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new Model(this))
{
    // Has to come before the connections below, because setting a model installs a new selection
    // model.
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DbGrid::onTitleClick);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (footer_)
            footer_->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (footer_)
            footer_->update();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(model_->dataRow(cur.row())); });
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& i) { emit cellClick(model_->dataRow(i.row()), i.column()); });
    auto refreshFooter = [this] {
        if (footer_)
            footer_->update();
    };
    connect(model_, &QAbstractItemModel::modelReset, this, refreshFooter);
    connect(model_, &QAbstractItemModel::layoutChanged, this, refreshFooter);
}

DbGrid::~DbGrid() = default;

void DbGrid::setColumns(const QVector<Column>& columns)
{
    model_->setColumns(columns);
    applyWidths();
}

void DbGrid::applyWidths()
{
    const QVector<Column>& cols = model_->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].width > 0)
            horizontalHeader()->resizeSection(c, cols[c].width);
}

// Notes the widths, runs the reset and puts them back, so widths the user dragged survive a new
// query. Columns count as unchanged when their number is the same; otherwise the configured widths
// apply.
void DbGrid::keepWidths(const std::function<void()>& reset)
{
    QVector<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c)
        widths.append(horizontalHeader()->sectionSize(c));
    reset();
    if (model_->columnCount() != widths.size()) {
        applyWidths();
        return;
    }
    for (int c = 0; c < widths.size(); ++c)
        horizontalHeader()->resizeSection(c, widths[c]);
}

void DbGrid::setRows(const QStringList& fields, const QVector<QVariantList>& rows)
{
    keepWidths([&] { model_->setRows(fields, rows); });
    horizontalHeader()->setSortIndicatorShown(false);
    // The reset leaves no current cell, so this signals row 0 even if it was current before.
    if (model_->rowCount() > 0)
        setCurrentIndex(model_->index(0, 0));
}

void DbGrid::clearRows()
{
    setRows(model_->fields(), {});
}

void DbGrid::setDisplayTexts(IsCoded isCoded, CodeText text)
{
    // The reset drops the current cell but leaves order_ alone, so the sort stays and the record
    // is found again by its data row.
    const int cur = currentDataRow();
    keepWidths([&] { model_->setDisplayTexts(std::move(isCoded), std::move(text)); });
    setCurrentDataRow(cur);
}

void DbGrid::setEditHook(EditHook hook)
{
    // Tested before the move below, after which the hook's content is unspecified.
    const bool on = bool(hook);
    model_->setEditHook(std::move(hook));
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void DbGrid::setFooterVisible(bool on)
{
    if (on == footerVisible())
        return;
    if (on) {
        footer_ = new FooterBar(this);
        footer_->show();
    } else {
        delete footer_;
        // The header and scroll bar handlers test this pointer, so it must be null once the bar is
        // gone.
        footer_ = nullptr;
    }
    // Reserves the margin for the new bar or gives it back to the rows.
    updateGeometries();
}

bool DbGrid::footerVisible() const
{
    return footer_ != nullptr;
}

QWidget* DbGrid::footerWidget() const
{
    return footer_;
}

void DbGrid::setFooterText(int column, const QString& text)
{
    if (column < 0 || column >= model_->columns().size())
        return;
    Column& c = model_->column(column);
    c.footer = Footer::Text;
    c.footerText = text;
    // Changing a column in place sends no model signal, so the repaint is requested here.
    if (footer_)
        footer_->update();
}

void DbGrid::onTitleClick(int column)
{
    if (!titleSort_)
        return;
    // Another column starts ascending, and so does the same one after new rows, since setRows()
    // clears the model's sort column.
    const Qt::SortOrder order = model_->sortColumn() == column && model_->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortByColumn(column, order);
}

void DbGrid::sortByColumn(int column, Qt::SortOrder order)
{
    model_->sort(column, order);
    // The model is asked instead of the argument, because it answers an invalid column with -1;
    // the arrow then disappears.
    horizontalHeader()->setSortIndicatorShown(model_->sortColumn() >= 0);
    if (model_->sortColumn() >= 0)
        horizontalHeader()->setSortIndicator(column, order);
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

int DbGrid::currentDataRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? model_->dataRow(i.row()) : -1;
}

// Keeps the current column and moves only the row. A row out of range, including -1, changes
// nothing.
void DbGrid::setCurrentDataRow(int dataRow)
{
    const int v = model_->viewRow(dataRow);
    if (v < 0)
        return;
    const int c = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(v, c));
    scrollTo(currentIndex());
}

void DbGrid::first()
{
    // First means first as shown, so after a sort this can be any data row.
    if (model_->rowCount() > 0)
        setCurrentDataRow(model_->dataRow(0));
}

void DbGrid::last()
{
    if (model_->rowCount() > 0)
        setCurrentDataRow(model_->dataRow(model_->rowCount() - 1));
}

QVariant DbGrid::currentValue(const QString& field) const
{
    return model_->value(currentDataRow(), field);
}

QList<int> DbGrid::selectedDataRows() const
{
    QList<int> view;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        view.append(i.row());
    // The selection model promises no row order, so view rows are sorted before they are
    // translated; sorting data rows instead would lose the shown order.
    std::sort(view.begin(), view.end());
    QList<int> out;
    for (int v : view)
        out.append(model_->dataRow(v));
    return out;
}

void DbGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DbGrid::setEvenRowColor(const QColor& c)
{
    model_->setEvenRowColor(c);
    viewport()->update();
}

void DbGrid::setFixedColor(const QColor& c)
{
    fixedColor_ = c;
    horizontalHeader()->setStyleSheet(
        c.isValid() ? QStringLiteral("QHeaderView::section { background-color: %1; }").arg(c.name()) : QString());
    if (footer_)
        footer_->update();
}

void DbGrid::setFooterColor(const QColor& c)
{
    footerColor_ = c;
    if (footer_)
        footer_->update();
}

// Shared by the margin and the bar's geometry, which have to agree for the bar to fill the gap
// exactly.
static int footerHeightOf(const QWidget* w)
{
    return w->fontMetrics().height() + 8;
}

void DbGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Changing the margins can lay the view out again and lead back here; the flag ends that
    // recursion.
    if (placing_)
        return;
    placing_ = true;
    // The table view resets the margins to its headers; keep room for the footer below the rows.
    const QMargins m = viewportMargins();
    const int want = footer_ ? footerHeightOf(this) : 0;
    if (m.bottom() != want)
        setViewportMargins(m.left(), m.top(), m.right(), want);
    placeFooter();
    placing_ = false;
}

void DbGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    placeFooter();
}

void DbGrid::placeFooter()
{
    if (!footer_)
        return;
    const QRect vp = viewport()->geometry();
    // QRect::bottom() is the last row inside: a viewport at y 20 with height 200 ends at 219, so
    // the bar starts at 220, in the reserved margin.
    footer_->setGeometry(vp.x(), vp.bottom() + 1, vp.width(), footerHeightOf(this));
    footer_->raise();
    footer_->update();
}

}  // namespace dbgrid
