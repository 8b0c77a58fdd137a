#pragma once
// Small helpers the tests of the stock windows share: SQL look-ups, tree and grid clicks as the
// operator makes them, and answering a modal dialog through the scripted ui double.
#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "pageclicks.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

namespace stocktest {

using pageclicks::child;
using pageclicks::clickNode;
using pageclicks::clickRow;

// A program folder with the schema, the fake clock at 2024-03-15 10:00, the scripted ui double,
// and "Admin" logged in as "张三" with every right.
class StockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prog = std::make_unique<TempProgramDir>(TempProgramDir::Start::Schema);
        LoginName = QStringLiteral("Admin");
        LoginDisplayName = QStringLiteral("张三");
        LoginRights = 0x1ffffbf;
    }
    void TearDown() override
    {
        LoginName.clear();
        LoginDisplayName.clear();
        LoginRights = 0;
    }

    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    std::unique_ptr<TempProgramDir> prog;
    ui::ScriptedBackend sb;
};

inline int count(const QString& sql, const QVariantList& params = {})
{
    return DataModule1->query(sql, params).value(0, 0).toInt();
}

inline ResultSet rows(const QString& sql, const QVariantList& params = {})
{
    return DataModule1->query(sql, params);
}

// The texts of a node's children, the node opened first (see pageclicks::child).
inline QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList out;
    if (item)
        item->setExpanded(true);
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

// The first vaccine node of that name under any category.
inline QTreeWidgetItem* vaccineNode(QTreeWidget* tree, const QString& name)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (QTreeWidgetItem* v = child(root->child(i), name))
            return v;
    return nullptr;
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

// Answers the next modal dialog of type Form (OK is BitBtn1, cancel BitBtn2).
template <class Form>
void answer(ui::ScriptedBackend& sb, std::function<void(Form&)> edit, bool ok = true)
{
    pageclicks::answerDialog<Form>(sb, std::move(edit), ok);
}

}  // namespace stocktest
