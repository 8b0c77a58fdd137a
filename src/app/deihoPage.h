#pragma once
// The returns page "退货管理": the category and vaccine tree with the chosen vaccine's stock, the
// staged return lines of the pending "DEI" note and their confirmation into the stock journal,
// and the confirmed returns of the vaccine with their deletion and the printed return note.
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "common/stockViews.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class TMWPrintObject;

namespace Ui {
class TdeihoPage;
}

// What the page drives on its main window; any pointer may be null.
struct TdeihoHost {
    QList<QLabel*> StatusBar1;                    // the status bar's panels 0 to 4
    QAbstractButton* NewSpeedButton6 = nullptr;   // "整理时间"
    QAbstractButton* SpeedButton12 = nullptr;     // "出库" of the stock-out page
    QAbstractButton* preewCheckBox = nullptr;     // "打印预览" of the stock-out page
    TMWPrintObject* MWPrintObject1 = nullptr;     // the window's printing
    const QString* Fdeisutext = nullptr;          // title of the printed return note
};

class TdeihoPage : public QWidget {
    Q_OBJECT
public:

    explicit TdeihoPage(QWidget* parent = nullptr);
    ~TdeihoPage() override;

    void setHost(const TdeihoHost& host) { Fhost = host; }
    const TdeihoHost& host() const { return Fhost; }

    // "打印表格线", whose click the main window stores.
    QCheckBox* tableLinesBox() const;

    // Root "疫苗分类", the categories and their vaccines; the last category is selected.
    void fillReturnTree();

public slots:
    void TabSheet4Show();
    void deihoTreeView1Click();
    void deihoGridEh1CellClick();
    void deihoyesGridEh2CellClick();

    // "退回上级", "报废" and "归还": the sender's Tag (100, 101, 102) gives the movement type.
    void NewSpeedButton16Click(QAbstractButton* sender = nullptr);
    void NewSpeedButton4Click();
    void NewSpeedButton26Click();
    void NewSpeedButton3Click();   // "下级退回"
    void NewSpeedButton18Click();  // "删除" of a staged line
    void NewSpeedButton8Click();   // "确定退货"
    void NewSpeedButton9Click();   // "删除" of a confirmed row
    void NewSpeedButton5Click();   // "打印退货单"

protected:
    void changeEvent(QEvent* e) override;

private:
    using Rows = stockviews::Rows;

    // The 宋体 titles at the size of the page's font.
    void applyOwnFonts();

    void setupGrids();
    void openStagingList();
    // Pending return note number in Label7; a new one only when none is pending.
    void makeNoteNumber();
    // "DEI", today and the newest ID of deihoDanHo, made unused in the journal and the table.
    QString newReturnNumber();
    // Shows the dialog of one return line, preset for the selected vaccine, and stages the line.
    template <class Form>
    void stageReturnLine(int type, const QString& caption);

    void setStatus(int panel, const QString& text);

    std::unique_ptr<Ui::TdeihoPage> ui;
    TdeihoHost Fhost;
    Rows Fstaged;     // deihoListiQuery1
    Rows Fconfirmed;  // deihoUniQuery1
};
