/*
 * Draws each cell through the style's own item drawing, after giving cells whose displayed text
 * equals the chosen one a blue ground and white letters, with the selection state taken off.
 */
#include "reports/cellHighlight.h"

#include <QApplication>

void TCellHighlight::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (!text_.isEmpty() && opt.text == text_) {
        // Blue also on the selected row.
        opt.state &= ~QStyle::State_Selected;
        opt.backgroundBrush = QColor(Qt::blue);
        opt.palette.setColor(QPalette::Text, Qt::white);
    }
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}
