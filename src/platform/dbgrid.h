#pragma once
// A read-only data grid: a table view over a whole query result (column names and rows of
// values), with a footer row (static texts, sums, counts), sorting by a title click, column
// titles and widths, words for coded columns, a current row and a selection.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <functional>

namespace dbgrid {

enum class Footer { None, Text, Sum, Count };

struct Column {
    QString field;  // data column, matched without case; empty gives an empty column
    QString title;
    int width = 0;  // pixels; 0 keeps the view's default
    Footer footer = Footer::None;
    QString footerText;     // shown by Footer::Text
    QString displayFormat;  // numeric format such as "0.00", "#,##0.00" or "￥0.00"; empty: plain
    Qt::Alignment alignment = {};  // empty: numbers right, other values left
    // Text of a value in this column; overrides the grid's words of coded columns.
    std::function<QString(const QVariant&)> text;
};

// Builders for the common cases.
Column col(const QString& field, const QString& title, int width = 0);
Column sumCol(const QString& field, const QString& title, int width = 0);
Column textCol(const QString& field, const QString& title, const QString& footerText, int width = 0);

// A Delphi-style colour number (0x00BBGGRR) as a colour.
QColor fromTColor(int bgr);
// Number text by a format of '0', '#', '.' and ',' with literal text around it ("￥0.00").
QString formatNumber(double v, const QString& format);
// The plain text of a value: doubles with at most 15 significant digits, null empty.
QString plainText(const QVariant& v);

// Tells whether a field is coded and gives the word of a value; the db layer's display texts.
using IsCoded = std::function<bool(const QString& field)>;
using CodeText = std::function<QString(const QString& field, const QVariant& value)>;
// Stores a cell edited in place (a row of the data set, its field, the new value); true when it took it.
using EditHook = std::function<bool(int dataRow, const QString& field, const QVariant& value)>;

class Model : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Model(QObject* parent = nullptr);

    // Columns shown; without any, every data field is shown under its own name.
    void setColumns(const QVector<Column>& columns);
    const QVector<Column>& columns() const { return columns_; }
    Column& column(int c) { return columns_[c]; }
    void setRows(const QStringList& fields, const QVector<QVariantList>& rows);
    void setDisplayTexts(IsCoded isCoded, CodeText text);
    // Cells of shown fields become editable; an empty hook makes them read-only again.
    void setEditHook(EditHook hook) { editHook_ = std::move(hook); }
    bool editable() const { return bool(editHook_); }
    void setEvenRowColor(const QColor& c) { evenColor_ = c; }

    const QStringList& fields() const { return fields_; }
    int dataRowCount() const { return int(rows_.size()); }
    // Field position by name, without case; -1 when unknown.
    int fieldIndex(const QString& field) const;
    QVariant value(int dataRow, const QString& field) const;
    QVariant value(int dataRow, int column) const;  // a shown column

    // Rows as shown (sorted) and rows of the data set map both ways.
    int dataRow(int viewRow) const;
    int viewRow(int dataRow) const;

    QString cellText(int viewRow, int column) const;
    QString footerText(int column) const;
    QVariant footerValue(int column) const;  // the sum or count; null for the other footers

    // Stable sort of the shown rows by a column's values (not its words); -1 restores data order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    void bindColumns();
    QString textOf(int column, const QVariant& v) const;

    QVector<Column> columns_;
    bool autoColumns_ = true;
    QVector<int> colField_;  // shown column -> field position or -1
    QStringList fields_;
    QVector<QVariantList> rows_;
    QVector<int> order_;  // view row -> data row
    QVector<int> position_;  // data row -> view row
    IsCoded isCoded_;
    CodeText codeText_;
    EditHook editHook_;
    QColor evenColor_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

class FooterBar;

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setColumns(const QVector<Column>& columns);
    const QVector<Column>& gridColumns() const { return model_->columns(); }
    // Any whole result with columns() and rows(), such as the data module's ResultSet.
    template <class Result>
    void setResult(const Result& r)
    {
        setRows(r.columns(), r.rows());
    }
    // New rows in data order; the first becomes current; a sort is dropped.
    void setRows(const QStringList& fields, const QVector<QVariantList>& rows);
    void clearRows();
    int rowCount() const { return model_->dataRowCount(); }
    // Words of coded columns, for example the db layer's displayTexts::isCodedColumn and columnText.
    void setDisplayTexts(IsCoded isCoded, CodeText text);
    // Editing in place: the hook stores each edited cell; an empty hook makes the grid read-only.
    void setEditHook(EditHook hook);

    // One footer row under the rows.
    void setFooterVisible(bool on);
    bool footerVisible() const;
    void setFooterText(int column, const QString& text);  // makes it a static text
    QString footerText(int column) const { return model_->footerText(column); }
    QVariant footerValue(int column) const { return model_->footerValue(column); }
    QWidget* footerWidget() const;

    // Title clicks sort ascending, then descending, by that column.
    void setTitleSort(bool on) { titleSort_ = on; }
    void sortByColumn(int column, Qt::SortOrder order);
    int sortColumn() const { return model_->sortColumn(); }

    // The current record, as a row of the data set (-1 when there is none).
    int currentDataRow() const;
    void setCurrentDataRow(int dataRow);
    void first();
    void last();
    QVariant currentValue(const QString& field) const;
    QVariant value(int dataRow, const QString& field) const { return model_->value(dataRow, field); }
    // Selected records as data rows, in view order.
    QList<int> selectedDataRows() const;
    void setMultiSelect(bool on);

    // The text shown in a cell (view row and column).
    QString cellText(int viewRow, int column) const { return model_->cellText(viewRow, column); }

    // Look.
    void setEvenRowColor(const QColor& c);
    void setFixedColor(const QColor& c);  // titles and footer unless a footer colour is set
    void setFooterColor(const QColor& c);
    QColor footerColor() const { return footerColor_.isValid() ? footerColor_ : fixedColor_; }

    Model* gridModel() const { return model_; }

signals:
    void currentRowChanged(int dataRow);
    void cellClick(int dataRow, int column);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void applyWidths();
    // Runs a model reset and keeps the column widths when the columns stay.
    void keepWidths(const std::function<void()>& reset);
    void placeFooter();
    void onTitleClick(int column);

    Model* model_;
    FooterBar* footer_ = nullptr;
    bool titleSort_ = true;
    bool placing_ = false;
    QColor fixedColor_;
    QColor footerColor_;
};

}  // namespace dbgrid

using dbgrid::DbGrid;
