#pragma once
// The stock-out page "出货管理": the category and vaccine tree, the out-bound note tree, the
// journal of the chosen vaccine, the staging list and the issued rows, and the commands that
// stage, confirm, correct, merge and delete out-bound movements.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <memory>

#include "common/stockViews.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTreeWidgetItem;
class TMWPrintObject;
struct NoteJob;
namespace outnotes {
struct Note;
}

namespace dbgrid {
class DbGrid;
}
using dbgrid::DbGrid;

namespace Ui {
class TcukuPage;
}

// What the page drives on its main window; any pointer may be null.
struct TcukuHost {
    QAbstractButton* NewSpeedButton15 = nullptr;  // "修改" of a journal row (tool bar panel)
    QAbstractButton* NewSpeedButton14 = nullptr;  // "删除" of a journal row (tool bar panel)
    QLabel* Label13 = nullptr;                    // title of the journal or the row's note number
    QAbstractButton* NewSpeedButton6 = nullptr;   // "整理时间"
    QList<QLabel*> StatusBar1;                    // the status bar's panels 0 to 4
    QAction* N32 = nullptr;                       // main menu "进出货管理"
    QAction* N38 = nullptr;                       // its item "进货管理"
    TMWPrintObject* MWPrintObject1 = nullptr;     // the window's printing; none: nothing prints
    const QString* Fcusutext = nullptr;           // title of the printed out-bound note
    const QString* Fyutext = nullptr;             // own unit's name on the transport record
    double* BottomMargin = nullptr;               // the window's bottom margin, set by each job
};

class TcukuPage : public QWidget {
    Q_OBJECT
public:

    explicit TcukuPage(QWidget* parent = nullptr);
    ~TcukuPage() override;

    // Connects the host's journal-row buttons to this page.
    void setHost(const TcukuHost& host);
    const TcukuHost& host() const { return Fhost; }

    // The two print choices, which the main window reads from and stores to the settings file.
    QCheckBox* tableLinesBox() const;  // "打印表格线"
    QCheckBox* previewBox() const;     // "打印预览"
    // "出库", which the returns page enables.
    QAbstractButton* stockOutButton() const;
    // Empties the pending note number.
    void clearNoteNumber();
    // The selected node of the vaccine tree, or null.
    QTreeWidgetItem* selectedVaccineNode() const;

    // Yearly figures of a vaccine in the current calendar year; also writes status panel 4.
    void yearSummary(const QString& name, int& rest, int& inTotal, int& outTotal, int& returnsRest, int& outTotal2,
                     int& lastYearRest);

    void fillVaccineTree();
    // Shows the years that hold notes; a year's notes are read, and its months get their nodes,
    // when the year is opened, a month's notes when the month is. The last note is selected and shown.
    void fillOutNoteTree();
    // Adds notes to the years read; nodes only where their parent is open already.
    void addOutNoteRows(const QVector<outnotes::Note>& notes);
    // Adds the notes whose rows were written after the row lastId and are not in the tree yet.
    void addOutNotesAfter(qint64 lastId);
    // Gives an unopened year its months or an unopened month its notes.
    void openOutNoteNode(QTreeWidgetItem* node);

    // Tree levels: 0 root, 1 category (or year), 2 vaccine (or month), 3 note.
    static int nodeLevel(const QTreeWidgetItem* item);
    static int stateIndex(const QTreeWidgetItem* item);

public slots:
    void TabSheet3Show();
    void yicuTreeView1Click();
    void cudanTreeView1Click();
    void zuDBGridEh1CellClick();
    void yicuLisiridEh1CellClick();
    void cuGridEh1CellClick();

    void SpeedButton12Click();   // "出库"
    void SpeedButton10Click();   // "修改" of a staged line
    void SpeedButton11Click();   // "删除" of a staged line
    void SpeedButton13Click();   // "确认出库"
    void NewSpeedButton14Click();  // "删除" of a journal row
    void NewSpeedButton15Click();  // "修改" of a journal row
    void NewSpeedButton1Click();   // "撤销出库"
    void MenuItem1Click();         // "合并到单号..."
    void MenuItem2Click();         // "删除" of a whole note

    void SpeedButton14Click();     // "打印出库单" (also the pop-up's item)
    void SpeedButton15Click();     // "打印运输单" (also the pop-up's item)
    void NewSpeedButton19Click();  // delivery list of the staged lines
    void NewSpeedButton20Click();  // delivery note of the rows loaded by the note tree

private:
    using Rows = stockviews::Rows;

    void setupGrids();
    // The vaccine's journal with its running sums, its yearly figures and last year's rest.
    void showJournal(const QString& name);
    void openStagingList();
    // Issued rows (with their batch rows) that match where, which holds the type test.
    void loadIssued(const QString& where, const QVariantList& params);
    void showRows(DbGrid* grid, const Rows& rows);

    // Pending out-bound note number in Label4; a new one only when none is pending.
    void makeNoteNumber();
    bool lowerStockRow(const QString& name, int kind, int& sanyu, int& lancusu);
    int unitIndex(const QString& unit);
    int subtypeIndex(const QString& name);
    int counterpartFlag(const QString& person);
    // Class (ctype) of the category a vaccine belongs to, as the tree shows it; 0 when unknown.
    int vaccineClass(const QString& name);

    // Deletes one journal row of a grid after the question and the paid-row guard.
    void deleteJournalRow(DbGrid* grid, Rows& rows, QAbstractButton* button);
    // The page's print choices for a job with that title; sets the host's bottom margin.
    NoteJob noteJob(const QString& title);
    void setStatus(int panel, const QString& text);
    static void enable(QAbstractButton* b, bool on);
    static void enable(QAction* a, bool on);
    // One note of the note tree: the date and ID of its first row order a month's notes.
    struct OutNote {
        QString number;
        QString date;
        qint64 id = 0;
    };
    struct OutNoteYear {
        QString text;
        bool loaded = false;                 // its notes are read
        QMap<int, QVector<OutNote>> months;  // notes of more than 5 characters, in date and ID order
    };
    // Reads the notes of a year of the tree once; throws DbError.
    void readOutNoteYear(int year);
    // Puts a note of a year read in its month; true when it has a leaf.
    bool recordOutNote(OutNoteYear& yearNotes, const outnotes::Note& n);
    QTreeWidgetItem* yearNode(int year, bool make);
    QTreeWidgetItem* monthNode(QTreeWidgetItem* yearItem, int month, bool make);
    // The node of the note in the given month, opening its year and month.
    QTreeWidgetItem* outNoteNode(int year, int month, const QString& number);
    // The first node of the note tree in tree order whose text is text, opening what it takes.
    QTreeWidgetItem* findOutNoteNode(const QString& text);
    void forgetOutNote(const QString& number);
    void showLastOutNote();

    std::unique_ptr<Ui::TcukuPage> ui;
    // Pop-up menu of the note tree and its items.
    QMenu* PopupMenu1;
    QAction* N40;        // "打印出库单"
    QAction* N42;        // "打印运输单"
    QAction* MenuItem1;  // "合并到单号..."
    QAction* MenuItem2;  // "删除"

    TcukuHost Fhost;
    Rows Fjournal;  // zuQuery1
    QString FjournalName;  // the vaccine whose journal it holds
    QMap<int, OutNoteYear> FoutNotes;                  // the note tree's years, whether read or not
    QHash<QString, std::pair<int, int>> FoutNoteMonth;  // the notes of the years read: year and month

    Rows Fstaged;   // zulisiUniTable1
    Rows Fissued;   // cudanhoQuery1
};
