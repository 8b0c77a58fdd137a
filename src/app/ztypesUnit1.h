#pragma once
// The categories window "种类管理：": the categories of sanbintype and the vaccine types of
// sanbintype_zi in a tree and two grids, with add, edit, rename and delete, and in developer
// mode the export of the seed file ztyep.sql.
#include <memory>

#include <QDialog>

#include "common/stockViews.h"

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class TztypesForm1;
}

class TztypesForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TztypesForm1(QWidget* parent = nullptr);
    ~TztypesForm1() override;

    QMenu* PopupMenu1;  // on the tree
    QAction* N1;        // "添加"
    QAction* N2;        // "删除"
    QAction* N3;        // "修改" (rename)
    QMenu* PopupMenu2;  // on the categories grid
    QAction* N4;        // "修改" (copy the class to the category's vaccine types)

    // The seed file's bytes for the given rows of sanbintype_zi: one line per row, CR LF, code page 936.
    static QByteArray seedText(const stockviews::Rows& rows);

    void FormCreate();
    void ztypeTreeView1Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void NewSpeedButton5Click();
    void NewSpeedButton6Click();
    void DBGridEh1CellClick();
    void SpeedButton2Click();

private:
    void buildTree();
    void loadVaccines(const QString& where, const QVariantList& params);
    void loadCategories(const QString& where, const QVariantList& params);
    // Reloads the grids for the selected node as a click does, the buttons left as they are.
    void reloadGrids(QTreeWidgetItem* node);
    // Class of a category: the current categories row when it is that category's, else its first row.
    int categoryClass(const QString& category);

    stockviews::Rows Fvaccines;    // ztype_ziQuery1
    stockviews::Rows Fcategories;  // ztypeQuery1

    std::unique_ptr<Ui::TztypesForm1> ui;
};
