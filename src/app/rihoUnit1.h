#pragma once
// The stock-in workspace "进出货流水账：": the category and vaccine tree, the tree of stock-in
// notes, the chosen vaccine's journal with its running balance and yearly figures, the staged
// lines of the pending stock-in note, their confirmation, and the corrections of journal rows.
#include <memory>

#include <QDialog>
#include <QList>

#include "common/stockViews.h"

class QAbstractButton;
class QLabel;
class QTreeWidgetItem;
class TinputcicuForm2;

namespace Ui {
class TrihoForm1;
}

class TrihoForm1 : public QDialog {
    Q_OBJECT
public:

    explicit TrihoForm1(QWidget* parent = nullptr);

    ~TrihoForm1() override;

    // The status bar's five panels.
    QList<QLabel*> StatusPanels;

    void FormCreate();
    void ricuTreeView1Click();
    void yiriGridEh1CellClick();
    void rilistDBGridEh2CellClick();
    void NewSpeedButton27Click();  // "入库"
    void NewSpeedButton29Click();  // "删除" of a staged line
    void NewSpeedButton30Click();  // "确定入库"
    void NewSpeedButton5Click();   // "修改" of a journal row
    void NewSpeedButton6Click();   // "删除" of a journal row
    void NewSpeedButton1Click();   // "改出货价"
    void NewSpeedButton31Click();  // "疫苗种类设置"

private:
    using Rows = stockviews::Rows;

    void setupGrids();
    void buildVaccineTree();
    void buildDocTree();
    void openStagingList();
    void showYearStats(const QString& name);
    QString getPackText(const QString& name, const QString& batch, double quantity);
    int getVaccineIndex(const QString& name);
    // Upper-level units and persons into the dialog's delivering boxes, newest first.
    void listDeliverers(TinputcicuForm2& d);

    void setStatus(int panel, const QString& text);

    Rows Fjournal;  // ricuUniTable1
    Rows Fstaged;   // riLisiQuery1

    std::unique_ptr<Ui::TrihoForm1> ui;
};
