#pragma once
// Clicks on the nodes of a tree and the rows of a grid, as the operator makes them, and answers
// to the row dialogs they open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "platform/dbgrid.h"
#include "support/scriptedui.h"

namespace pageclicks {

// The child of a node with that text, or null. The node is opened first, as the operator does;
// a tree may make a node's children only when it is opened.
inline QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text)
{
    if (parent)
        parent->setExpanded(true);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// Opens the node's parents, scrolls to it and clicks it.
inline void clickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Clicks a data row (in the grid's own row order) in its second column.
inline void clickRow(DbGrid* grid, int dataRow)
{
    const QModelIndex idx = grid->model()->index(grid->gridModel()->viewRow(dataRow), 1);
    grid->scrollTo(idx);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
}

// Answers the next dialog of type Form: shows it, lets `edit` see and change it, then OK
// (BitBtn1) or cancel (BitBtn2).
template <class Form>
void answerDialog(ui::ScriptedBackend& sb, std::function<void(Form&)> edit, bool ok = true)
{
    sb.onDialog([edit, ok](QDialog* d) {
        auto* f = qobject_cast<Form*>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        if (edit)
            edit(*f);
        f->template findChild<QAbstractButton*>(ok ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn2"))->click();
        f->hide();
        return f->result();
    });
}

}  // namespace pageclicks
