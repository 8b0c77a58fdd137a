#pragma once
// Paints every cell of a grid whose text equals a chosen text on a blue ground, so that one
// unit stands out wherever it appears.
#include <QString>
#include <QStyledItemDelegate>

class TCellHighlight : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // An empty text marks nothing.
    void setText(const QString& text) { text_ = text; }
    const QString& text() const { return text_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString text_;
};
