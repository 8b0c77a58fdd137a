#pragma once
// Small helpers the tests of the stock windows share: SQL look-ups, tree and grid clicks as the
// operator makes them, and answering a modal dialog through the scripted ui double.
#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "db/dataModuleUnit1.h"
#include "platform/dbgrid.h"
#include "platform/scriptedui.h"

namespace stocktest {

inline int count(const QString& sql, const QVariantList& params = {})
{
    return DataModule1->query(sql, params).value(0, 0).toInt();
}

inline ResultSet rows(const QString& sql, const QVariantList& params = {})
{
    return DataModule1->query(sql, params);
}

inline QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

inline QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// The node at a path of texts below the tree's root.
inline QTreeWidgetItem* nodeAt(QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (const QString& p : path)
        item = child(item, p);
    return item;
}

// A mouse click on a node, as the operator makes it.
inline void clickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

inline void clickRow(DbGrid* grid, int dataRow)
{
    const QModelIndex idx = grid->model()->index(grid->gridModel()->viewRow(dataRow), 1);
    grid->scrollTo(idx);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
}

inline int rowOfId(DbGrid* grid, qint64 id)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, QStringLiteral("ID")).toLongLong() == id)
            return r;
    return -1;
}

inline QStringList columnTexts(DbGrid* grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->cellText(r, column);
    return out;
}

// Answers the next modal dialog of type Form: shows it, lets `edit` see and change it, then
// clicks its OK button BitBtn1 (or its cancel button BitBtn2).
template <class Form>
void answer(ui::ScriptedBackend& sb, std::function<void(Form&)> edit, bool ok = true)
{
    sb.onDialog([edit, ok](QDialog* d) {
        auto* f = qobject_cast<Form*>(d);
        EXPECT_NE(f, nullptr) << d->metaObject()->className();
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        if (edit)
            edit(*f);
        (ok ? f->BitBtn1 : f->BitBtn2)->click();
        f->hide();
        return f->result();
    });
}

}  // namespace stocktest
