/*
 * Runs the stock-out page: a vaccine tree with its journal, a staging list, and a tree of issued
 * notes. SpeedButton12 stages lines in zuxianqikau; SpeedButton13 turns them into journal rows in
 * rikau_n and adds the note to the tree. Fjournal, Fstaged and Fissued hold what the three grids
 * show, and row commands index them by the grid's data row, so grid and rows must change together.
 * FoutNotes and FoutNoteMonth cache the notes year by year. setHost supplies the surrounding
 * window's controls, and TabSheet3Show fills the page.
 */
#include "app/cukuPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidgetItem>
#include <algorithm>
#include <utility>

#include "app/danrenUnit1.h"
#include "app/deliveryPrint.h"
#include "app/inputricuUnit2.h"
#include "app/outNotes.h"
#include "common/notePrint.h"
#include "common/printJob.h"
#include "common/stockRules.h"
#include "common/yicuUnit2.h"
#include "db/dataModuleUnit1.h"
#include "db/displayTexts.h"
#include "db/myinifiles.h"
#include "db/rights.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"
#include "ui_cukuPage.h"

namespace {

using namespace stockviews;

const QString kDeleteQuestion = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
const QString kPaidNoDelete = QStringLiteral("已收费的疫苗不能删除！");
const QString kNotNumbers = QStringLiteral("数量或价格不是有效的数字！");
const QString kQuantityNotPositive = QStringLiteral("出库数量必须是大于0的整数!");
const QString kModule = QStringLiteral("出货管理");
// The places take the vaccine, the batch and what is left of it. Staging, correcting and
// confirming all pass this one text on.
const QString kAboveStock = QStringLiteral("%1 批号%2 的剩余数量只有%3，出库数量不能大于剩余数量！");

// The first column of the first row, 0 when there is none.
int firstInt(const QString& sql, const QVariant& value)
{
    return intOf(DataModule1->query(sql, {value}).value(0, 0));
}

QString numberText(const QVariant& v)
{
    return fields::decimalText(v.toDouble());
}

}  // namespace

TcukuPage::TcukuPage(QWidget* parent) : QWidget(parent), ui(new Ui::TcukuPage)
{
    ui->setupUi(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N40 = PopupMenu1->addAction(QStringLiteral("打印出库单"));
    N42 = PopupMenu1->addAction(QStringLiteral("打印运输单"));
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("合并到单号..."));
    MenuItem2 = PopupMenu1->addAction(QStringLiteral("删除"));
    N40->setObjectName(QStringLiteral("N40"));
    N42->setObjectName(QStringLiteral("N42"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    // The note commands start disabled; cudanTreeView1Click enables them when a single note is
    // selected.
    for (QAction* a : {N40, N42, MenuItem1, MenuItem2})
        a->setEnabled(false);
    ui->cudanTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->cudanTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ui->cudanTreeView1->viewport()->mapToGlobal(p)); });

    // A selected note is drawn white on blue, also when the tree has no focus.
    QPalette pal = ui->cudanTreeView1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, Qt::blue);
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    ui->cudanTreeView1->setPalette(pal);

    // With the tabs hidden the trees switch the pages: a click in the vaccine tree shows page 0,
    // one in the note tree page 1.
    ui->PageControl2->tabBar()->hide();
    ui->PageControl2->setCurrentIndex(0);
    ui->Splitter1->setStretchFactor(0, 3);
    ui->Splitter1->setStretchFactor(1, 2);
    ui->Splitter7->setStretchFactor(0, 1);
    ui->Splitter7->setStretchFactor(1, 1);
    setupGrids();

    connect(ui->yicuTreeView1, &QTreeWidget::itemClicked, this, [this] { yicuTreeView1Click(); });
    connect(ui->cudanTreeView1, &QTreeWidget::itemClicked, this, [this] { cudanTreeView1Click(); });
    // Year and month nodes get their children when they are first expanded, so this connection is
    // what fills the tree below the years.
    connect(ui->cudanTreeView1, &QTreeWidget::itemExpanded, this, &TcukuPage::openOutNoteNode);
    connect(ui->zuDBGridEh1, &DbGrid::cellClick, this, [this] { zuDBGridEh1CellClick(); });
    connect(ui->yicuLisiridEh1, &DbGrid::cellClick, this, [this] { yicuLisiridEh1CellClick(); });
    connect(ui->cuGridEh1, &DbGrid::cellClick, this, [this] { cuGridEh1CellClick(); });

    connect(ui->SpeedButton12, &QAbstractButton::clicked, this, &TcukuPage::SpeedButton12Click);
    connect(ui->SpeedButton10, &QAbstractButton::clicked, this, &TcukuPage::SpeedButton10Click);
    connect(ui->SpeedButton11, &QAbstractButton::clicked, this, &TcukuPage::SpeedButton11Click);
    connect(ui->SpeedButton13, &QAbstractButton::clicked, this, &TcukuPage::SpeedButton13Click);
    connect(ui->NewSpeedButton1, &QAbstractButton::clicked, this, &TcukuPage::NewSpeedButton1Click);
    connect(ui->SpeedButton14, &QAbstractButton::clicked, this, &TcukuPage::SpeedButton14Click);
    connect(ui->SpeedButton15, &QAbstractButton::clicked, this, &TcukuPage::SpeedButton15Click);
    connect(ui->NewSpeedButton19, &QAbstractButton::clicked, this, &TcukuPage::NewSpeedButton19Click);
    connect(ui->NewSpeedButton20, &QAbstractButton::clicked, this, &TcukuPage::NewSpeedButton20Click);
    // The menu entries share the slots of the print buttons, so a change to either button's slot
    // also changes the menu.
    connect(N40, &QAction::triggered, this, &TcukuPage::SpeedButton14Click);
    connect(N42, &QAction::triggered, this, &TcukuPage::SpeedButton15Click);
    connect(MenuItem1, &QAction::triggered, this, &TcukuPage::MenuItem1Click);
    connect(MenuItem2, &QAction::triggered, this, &TcukuPage::MenuItem2Click);
}

TcukuPage::~TcukuPage() = default;

void TcukuPage::setHost(const TcukuHost& host)
{
    // The old buttons are disconnected before the new host is taken over. Setting the same host
    // twice would otherwise run a correction or a deletion twice for one click.
    if (Fhost.NewSpeedButton15)
        disconnect(Fhost.NewSpeedButton15, nullptr, this, nullptr);
    if (Fhost.NewSpeedButton14)
        disconnect(Fhost.NewSpeedButton14, nullptr, this, nullptr);
    Fhost = host;
    if (Fhost.NewSpeedButton15)
        connect(Fhost.NewSpeedButton15, &QAbstractButton::clicked, this, &TcukuPage::NewSpeedButton15Click);
    if (Fhost.NewSpeedButton14)
        connect(Fhost.NewSpeedButton14, &QAbstractButton::clicked, this, &TcukuPage::NewSpeedButton14Click);
}

QCheckBox* TcukuPage::tableLinesBox() const { return ui->tableCheckBox; }

QCheckBox* TcukuPage::previewBox() const { return ui->preewCheckBox; }

QAbstractButton* TcukuPage::stockOutButton() const { return ui->SpeedButton12; }

void TcukuPage::clearNoteNumber() { ui->Label4->clear(); }

QTreeWidgetItem* TcukuPage::selectedVaccineNode() const { return selectedNode(ui->yicuTreeView1); }

void TcukuPage::setupGrids()
{
    using dbgrid::col;
    using dbgrid::sumCol;
    using dbgrid::textCol;
    for (DbGrid* g : {ui->zuDBGridEh1, ui->yicuLisiridEh1, ui->cuGridEh1})
        applyGridLook(g);
    ui->zuDBGridEh1->setFooterColor(dbgrid::fromTColor(9616124));
    ui->yicuLisiridEh1->setFooterColor(palette().color(QPalette::Window));
    ui->cuGridEh1->setFooterColor(palette().color(QPalette::Window));

    // lanrisu2 and lanrisu1 show no stored values here: showJournal computes the year's outgoing
    // total and the running balance and puts them into these two columns.
    ui->zuDBGridEh1->setColumns({textCol("rikaudate", "日期", "小计", 84), col("yibinho", "批号", 90),
                             col("ridanwei", "生产企业", 130), col("yesnomain", "疫苗属性", 64),
                             col("ricutype", "进出库类型", 76), sumCol("su", "进出库数", 70),
                             col("lanrisu2", "出库累计", 70), col("lanrisu1", "流水账", 70),
                             col("rucudawei", "去向/来源", 110), col("cuwanli", "对方单位", 80),
                             col("wanli", "本单位", 70), col("bazu", "备注", 110), col("jisixio", "失效期", 84)});
    useWordsOf(ui->zuDBGridEh1, QStringLiteral("zuQuery1"));

    // The staged and the issued rows share their first twenty columns.
    auto lineColumns = [](const QString& quantityField) {
        // The two grids differ in the quantity field alone: a staged line keeps a positive
        // quantity in cusu, while a journal row keeps it in su, where an issue is negative.
        return QVector<dbgrid::Column>{
            textCol("ID", "编号", "小计", 50), col("cname", "疫苗名称", 110), col("dates", "生产时间", 84),
            col("yibinho", "批号", 90), col("jisixio", "失效期", 84), col("ridanwei", "生产企业", 130),
            col(quantityField, "出库数量", 64), col("sofei", "单价", 56), sumCol("yesfei", "付款金额", 70),
            col("cuwanli", "对方管理员", 80), col("rucudawei", "来源/去向单位", 110), col("yesnomain", "是否免费", 64),
            col("wanli", "本单位管理员", 84), col("yiji", "疫苗剂型", 64), col("weigei", "规格", 70),
            col("danwei", "单位", 50), col("biweiho", "批准文号", 100), col("ricutype", "进出库类型", 76),
            col("rikaudate", "进出库时间", 84), col("bazu", "备注", 100)};
    };
    QVector<dbgrid::Column> staged = lineColumns(QStringLiteral("cusu"));
    staged << col("deisu", "下级退回", 64) << col("bijianfa", "批签发", 90);
    ui->yicuLisiridEh1->setColumns(staged);
    QVector<dbgrid::Column> issued = lineColumns(QStringLiteral("su"));
    issued << col("ricudanho", "出库单", 120);
    ui->cuGridEh1->setColumns(issued);
    useWordsOf(ui->cuGridEh1, QStringLiteral("cudanhoQuery1"));
}

// ---- helpers ------------------------------------------------------------------------------------

int TcukuPage::nodeLevel(const QTreeWidgetItem* item)
{
    return stockviews::nodeLevel(item);
}

int TcukuPage::stateIndex(const QTreeWidgetItem* item)
{
    return stockviews::stateIndex(item);
}

void TcukuPage::setStatus(int panel, const QString& text)
{
    setPanelText(Fhost.StatusBar1, panel, text);
}

void TcukuPage::enable(QAbstractButton* b, bool on)
{
    stockviews::enable(b, on);
}

void TcukuPage::enable(QAction* a, bool on)
{
    // Host actions may be unset, so a null pointer is accepted and ignored.
    if (a)
        a->setEnabled(on);
}

void TcukuPage::showRows(DbGrid* grid, const Rows& rows)
{
    grid->setRows(rows.fields, rows.rows);
}

// ---- page and trees -----------------------------------------------------------------------------

void TcukuPage::TabSheet3Show()
{
    ui->PageControl2->tabBar()->hide();
    ui->PageControl2->setCurrentIndex(0);
    try {
        fillOutNoteTree();
        fillVaccineTree();
        openStagingList();
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // A pending note number lives on in its staged rows.
    const QVariant first = Fstaged.value(0, QStringLiteral("cudanho"));
    // makeNoteNumber keeps a label of three or more characters, so lines staged after a restart go
    // under the same number as those already waiting.
    ui->Label4->setText(Fstaged.rows.isEmpty() ? QString() : first.toString());
}

void TcukuPage::fillVaccineTree()
{
    stockviews::fillVaccineTree(ui->yicuTreeView1, QStringLiteral("疫苗分类"), CategoryState::Class)->setExpanded(true);
    // No vaccine is selected after a refill, so the journal and the stock-out button wait for a
    // click.
    ui->yicuTreeView1->setCurrentItem(nullptr);
    ui->yicuTreeView1->clearSelection();
}

namespace {

// A note leaf carries the date and ID of the note's first row, which order the leaves; a year or
// month node its number and whether its children are made.
constexpr int kNoteDateRole = Qt::UserRole + 1;
constexpr int kNoteIdRole = Qt::UserRole + 2;
constexpr int kNumberRole = Qt::UserRole + 3;
// This role is set on year and month nodes alone. Its absence on the root and on the note leaves
// is how openOutNoteNode knows to leave them untouched.
constexpr int kOpenedRole = Qt::UserRole + 4;

template <class Note>
bool noteAfter(const Note& a, const QString& date, qint64 id)
{
    // Dates are compared as stored text and the ID breaks ties: of two notes on the same date, ID
    // 12 comes after ID 9. leafAfter applies the same rule to tree leaves, and the two must agree
    // or the cache and the tree would be ordered differently.
    return a.date > date || (a.date == date && a.id > id);
}

bool leafAfter(const QTreeWidgetItem* leaf, const QString& date, qint64 id)
{
    const QString d = leaf->data(0, kNoteDateRole).toString();
    return d > date || (d == date && leaf->data(0, kNoteIdRole).toLongLong() > id);
}

QTreeWidgetItem* makeNoteLeaf(const QString& number, const QString& date, qint64 id)
{
    auto* leaf = new QTreeWidgetItem(QStringList{number});
    leaf->setData(0, Qt::UserRole, 0);
    leaf->setData(0, kNoteDateRole, date);
    leaf->setData(0, kNoteIdRole, id);
    return leaf;
}

// The child of parent with that number, made in number order when missing and make is set.
QTreeWidgetItem* numberedChild(QTreeWidgetItem* parent, int number, const QString& text, const QIcon& icon, bool make)
{
    // The children are kept in ascending number order. With children 1, 3 and 7, number 5 stops at
    // index 2 and is inserted before the 7; number 9 finds nothing larger and goes to the end.
    int at = parent->childCount();
    for (int i = 0; i < parent->childCount(); ++i) {
        const int n = parent->child(i)->data(0, kNumberRole).toInt();
        if (n == number)
            return parent->child(i);
        if (n > number) {
            at = i;
            break;
        }
    }
    if (!make)
        return nullptr;
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, 0);
    item->setData(0, kNumberRole, number);
    if (!icon.isNull())
        item->setIcon(0, icon);
    parent->insertChild(at, item);
    return item;
}

// An unopened node shows that it can be opened; an opened one shows what it holds.
void markOpened(QTreeWidgetItem* item, bool opened)
{
    item->setData(0, kOpenedRole, opened);
    // ShowIndicator draws the expander on a node without children. Without it an unopened year
    // could not be expanded, and its notes would not be read.
    item->setChildIndicatorPolicy(opened ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                         : QTreeWidgetItem::ShowIndicator);
}

bool isOpened(const QTreeWidgetItem* item)
{
    return item->data(0, kOpenedRole).toBool();
}

QString monthText(int month)
{
    return QString::number(month) + QStringLiteral(" 月");
}

// Whether the text can be a year's ("2024") or a month's ("3 月") caption.
bool mayBeCaption(const QString& text)
{
    // This test spares findOutNoteNode from reading year after year for a text that no caption can
    // match: "2024" and "3 月" pass, "13 月" and "abc" do not.
    if (text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return true;
    for (int m = 1; m <= 12; ++m)
        if (text == monthText(m))
            return true;
    return false;
}

}  // namespace

void TcukuPage::fillOutNoteTree()
{
    const QVector<outnotes::Year> years = outnotes::years();
    // Clearing deletes the tree items, so node pointers kept from before are invalid afterwards.
    ui->cudanTreeView1->clear();
    auto* root = new QTreeWidgetItem(ui->cudanTreeView1, QStringList{QStringLiteral("出库单")});
    root->setData(0, Qt::UserRole, 0);
    FoutNotes.clear();
    FoutNoteMonth.clear();
    for (const outnotes::Year& y : years) {
        // The cache entry must exist before yearNode is called, because yearNode returns null for
        // a year that FoutNotes does not know.
        FoutNotes[y.number].text = y.text;
        yearNode(y.number, true);
    }
    // The tree starts with bare years. This call reads as many of them as it takes to find the
    // latest note, and opens the way to it.
    showLastOutNote();
}

void TcukuPage::readOutNoteYear(int year)
{
    const auto y = FoutNotes.find(year);
    // A year is read once; after that the call costs one lookup, so callers need not check first.
    if (y == FoutNotes.end() || y->loaded)
        return;
    const QVector<outnotes::Note> notes = outnotes::ofYear({year, y->text});
    // Set after the query has succeeded: when it throws, the year stays unread and the next
    // attempt reads it again.
    y->loaded = true;
    for (const outnotes::Note& n : notes)
        recordOutNote(*y, n);
}

bool TcukuPage::recordOutNote(OutNoteYear& yearNotes, const outnotes::Note& n)
{
    // Short numbers are entered here too, although they get no leaf, so addOutNotesAfter knows
    // them as well. The lookup on the next line creates the month even if it ends up holding no
    // note.
    FoutNoteMonth.insert(n.number, {n.year, n.month});
    QVector<OutNote>& monthNotes = yearNotes.months[n.month];
    // The month shows; a number of 5 characters or fewer does not.
    if (n.number.length() <= 5)
        return false;
    // Notes come in (date, ID) order; one dated back goes in its place.
    const OutNote note{n.number, n.date, n.id};
    // The walk starts at the end because a new note is usually the latest. With notes of the 3rd,
    // 5th and 9th, one dated the 6th steps back over the 9th and lands at index 2.
    int at = monthNotes.size();
    while (at > 0 && noteAfter(monthNotes.at(at - 1), note.date, note.id))
        --at;
    monthNotes.insert(at, note);
    return true;
}

QTreeWidgetItem* TcukuPage::yearNode(int year, bool make)
{
    QTreeWidgetItem* root = ui->cudanTreeView1->topLevelItem(0);
    const auto y = FoutNotes.constFind(year);
    if (!root || y == FoutNotes.constEnd())
        return nullptr;
    // The first search makes nothing, so that a new node can be told from an existing one. Marking
    // an existing node as unopened would have its children built again.
    QTreeWidgetItem* item = numberedChild(root, year, y->text, QIcon(), false);
    if (!item && make) {
        item = numberedChild(root, year, y->text, categoryIcon(), true);
        markOpened(item, false);
    }
    return item;
}

QTreeWidgetItem* TcukuPage::monthNode(QTreeWidgetItem* yearItem, int month, bool make)
{
    // Asked before the node is made, since a new node alone may get its opened mark. Resetting the
    // mark on an opened month would let openOutNoteNode add its leaves a second time.
    const bool had = numberedChild(yearItem, month, QString(), QIcon(), false);
    QTreeWidgetItem* item = numberedChild(yearItem, month, monthText(month), QIcon(), make);
    if (item && !had) {
        // A month of short numbers alone has nothing to open.
        const QVector<OutNote>& notes = FoutNotes.value(yearItem->data(0, kNumberRole).toInt()).months.value(month);
        markOpened(item, notes.isEmpty());
    }
    return item;
}

void TcukuPage::openOutNoteNode(QTreeWidgetItem* node)
{
    // This lets a node be filled once. The method runs when the user expands a node, and also from
    // outNoteNode, which needs the children before anything is expanded on screen.
    if (!node || !node->data(0, kOpenedRole).isValid() || isOpened(node))
        return;
    const int level = nodeLevel(node);
    if (level == 1) {
        const int year = node->data(0, kNumberRole).toInt();
        try {
            readOutNoteYear(year);
        } catch (const DbError& e) {
            ui::error(this, e.message());
            // The node stays marked as unopened, so expanding it again repeats the read.
            return;
        }
        markOpened(node, true);
        const auto& months = FoutNotes.value(year).months;
        for (auto m = months.cbegin(); m != months.cend(); ++m)
            monthNode(node, m.key(), true);
    } else if (level == 2) {
        markOpened(node, true);
        const QVector<OutNote> notes =
            FoutNotes.value(node->parent()->data(0, kNumberRole).toInt()).months.value(node->data(0, kNumberRole).toInt());
        QList<QTreeWidgetItem*> leaves;
        leaves.reserve(notes.size());
        for (const OutNote& n : notes)
            leaves << makeNoteLeaf(n.number, n.date, n.id);
        // Adding the leaves in one call gives the view a single insertion to handle instead of one
        // for each note.
        node->addChildren(leaves);
    }
}

void TcukuPage::addOutNoteRows(const QVector<outnotes::Note>& notes)
{
    QTreeWidgetItem* root = ui->cudanTreeView1->topLevelItem(0);
    if (!root)
        return;
    for (const outnotes::Note& n : notes) {
        // This must be asked before the next line, where operator[] creates a missing entry. A new
        // year gets its number as a four-digit caption, 2024 becoming "2024", and stays unread
        // until it is opened.
        const bool newYear = !FoutNotes.contains(n.year);
        OutNoteYear& yearNotes = FoutNotes[n.year];
        if (newYear)
            yearNotes.text = QStringLiteral("%1").arg(n.year, 4, 10, QLatin1Char('0'));
        QTreeWidgetItem* yearItem = yearNode(n.year, true);
        // A year not read yet reads the note with its others when it is opened.
        if (!yearNotes.loaded)
            continue;
        // The cache is updated before the tree is looked at. A year can be read without being
        // opened, and its nodes are later built from the cache.
        const bool leaf = recordOutNote(yearNotes, n);
        // Nodes where the tree is open this far already.
        if (!isOpened(yearItem))
            continue;
        // A month made just now is unopened and will take this note from the cache when it is
        // expanded. Adding a leaf here as well would show the note twice, so the state before
        // monthNode decides.
        const bool monthShown = numberedChild(yearItem, n.month, QString(), QIcon(), false);
        QTreeWidgetItem* monthItem = monthNode(yearItem, n.month, true);
        if (!monthShown || !leaf || !isOpened(monthItem))
            continue;
        // The same walk from the end as in recordOutNote, so the leaves keep the order of the
        // cached list.
        int at = monthItem->childCount();
        while (at > 0 && leafAfter(monthItem->child(at - 1), n.date, n.id))
            --at;
        monthItem->insertChild(at, makeNoteLeaf(n.number, n.date, n.id));
    }
    showLastOutNote();
}

QTreeWidgetItem* TcukuPage::outNoteNode(int year, int month, const QString& number)
{
    QTreeWidgetItem* yearItem = yearNode(year, false);
    if (!yearItem)
        return nullptr;
    // Opening a node builds its children, which is why each level is opened before it is searched.
    // The month can then be looked up without making one.
    openOutNoteNode(yearItem);
    QTreeWidgetItem* monthItem = monthNode(yearItem, month, false);
    // An empty number asks for the month node itself; findOutNoteNode uses this for month
    // captions.
    if (!monthItem || number.isEmpty())
        return monthItem;
    openOutNoteNode(monthItem);
    for (int i = monthItem->childCount() - 1; i >= 0; --i)
        if (monthItem->child(i)->text(0) == number)
            return monthItem->child(i);
    return nullptr;
}

QTreeWidgetItem* TcukuPage::findOutNoteNode(const QString& text)
{
    QTreeWidgetItem* root = ui->cudanTreeView1->topLevelItem(0);
    if (!root)
        return nullptr;
    if (root->text(0) == text)
        return root;
    try {
        // More than five characters means a note number, matching recordOutNote, which gives
        // shorter numbers no leaf.
        if (text.length() > 5) {
            auto at = FoutNoteMonth.constFind(text);
            if (at == FoutNoteMonth.constEnd()) {
                // A note of a year not read yet: its first row tells the year.
                const QVector<outnotes::Note> found = outnotes::numbered({text});
                // When the year has been read and the number is still not in FoutNoteMonth,
                // reading it again would bring nothing new, so the search ends.
                if (found.isEmpty() || FoutNotes.value(found.first().year).loaded)
                    return nullptr;
                readOutNoteYear(found.first().year);
                // Reading the year inserts into FoutNoteMonth, which may invalidate the old
                // iterator, so the number is looked up afresh.
                at = FoutNoteMonth.constFind(text);
                if (at == FoutNoteMonth.constEnd())
                    return nullptr;
            }
            return outNoteNode(at->first, at->second, text);
        }
        // Only a year's or a month's caption can be that short.
        if (!mayBeCaption(text))
            return nullptr;
        // The years are tried in key order and read on the way. A month caption such as "3 月"
        // occurs in many years, and the first year that has it wins.
        for (const int year : FoutNotes.keys()) {
            if (FoutNotes.value(year).text == text)
                return yearNode(year, false);
            readOutNoteYear(year);
            for (const int month : FoutNotes.value(year).months.keys())
                if (monthText(month) == text)
                    return outNoteNode(year, month, QString());
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    return nullptr;
}

void TcukuPage::showLastOutNote()
{
    // Dates order the months, so the last note is the last of the latest month that has notes;
    // years are read from the latest back until one has a note.
    const QList<int> years = FoutNotes.keys();
    for (auto y = years.crbegin(); y != years.crend(); ++y) {
        readOutNoteYear(*y);
        const auto& months = FoutNotes.value(*y).months;
        for (auto m = months.cend(); m != months.cbegin();) {
            --m;
            // A month holding nothing but short numbers has an entry with an empty list; it is
            // passed over in favour of an earlier month.
            if (m->isEmpty())
                continue;
            QTreeWidgetItem* leaf = outNoteNode(*y, m.key(), m->last().number);
            if (!leaf)
                return;
            // outNoteNode has already filled these nodes, so the expansion signals find them
            // opened and nothing is read twice.
            for (QTreeWidgetItem* p = leaf->parent(); p; p = p->parent())
                p->setExpanded(true);
            // Selecting by code sends no click, so the issued grid is not loaded here.
            // SpeedButton13Click calls cudanTreeView1Click afterwards for that.
            ui->cudanTreeView1->setCurrentItem(leaf);
            ui->cudanTreeView1->scrollToItem(leaf);
            return;
        }
    }
}

void TcukuPage::forgetOutNote(const QString& number)
{
    // Takes the number out of both caches and leaves the tree node to the caller. A number left in
    // FoutNoteMonth would count as known in addOutNotesAfter, and a later note under it would get
    // no leaf.
    const auto at = FoutNoteMonth.constFind(number);
    if (at == FoutNoteMonth.constEnd())
        return;
    const auto y = FoutNotes.find(at->first);
    if (y != FoutNotes.end()) {
        const auto m = y->months.find(at->second);
        if (m != y->months.end())
            m->removeIf([&](const OutNote& n) { return n.number == number; });
    }
    // Erased last, because the entry supplies the year and month used above.
    FoutNoteMonth.erase(at);
}

void TcukuPage::addOutNotesAfter(qint64 lastId)
{
    // Numbers of the rows written since; a number the tree knows already keeps its place.
    const ResultSet written = DataModule1->query(
        QStringLiteral("select distinct ricudanho from rikau_n where ID > ? and ricutype in (3,4,6,8)"), {lastId});
    // lastId is the highest journal ID from before the note was written, so the query sees the
    // rows added since. A note of several lines yields its number once.
    QStringList fresh;
    for (int r = 0; r < written.rowCount(); ++r) {
        const QString number = written.value(r, 0).toString();
        if (!FoutNoteMonth.contains(number))
            fresh << number;
    }
    if (fresh.isEmpty()) {
        // Even without a new number the latest note gets selected, since the caller goes on to
        // show the rows of the selected note.
        showLastOutNote();
        return;
    }
    addOutNoteRows(outnotes::numbered(fresh));
}

void TcukuPage::yearSummary(const QString& name, int& rest, int& inTotal, int& outTotal, int& returnsRest,
                            int& outTotal2, int& lastYearRest)
{
    const YearFigures f = yearFigures(name, true);
    lastYearRest = f.lastYearRest;
    inTotal = f.in;
    outTotal = f.out;
    rest = f.rest;
    returnsRest = f.returnsRest;
    outTotal2 = f.out;
    // Besides filling the output values the call writes the figures to status panel 4, so staging
    // a line refreshes that panel too.
    setStatus(4, yearFiguresText(f));
}

void TcukuPage::yicuTreeView1Click()
{
    ui->PageControl2->setCurrentIndex(0);
    QTreeWidgetItem* node = selectedNode(ui->yicuTreeView1);
    if (!node)
        return;
    if (Fhost.Label13)
        Fhost.Label13->setText(node->text(0) + QStringLiteral(" 流水帐"));
    setStatus(0, QString::number(stateIndex(node)));
    // Both buttons are switched off before the level is checked, so a click on the root or on a
    // class leaves them off. NewSpeedButton6 comes back in showJournal, and then only for a
    // journal with rows.
    enable(ui->SpeedButton12, false);
    enable(Fhost.NewSpeedButton6, false);
    if (nodeLevel(node) != 2)
        return;
    enable(ui->SpeedButton12, true);
    showJournal(node->text(0));
}

void TcukuPage::showJournal(const QString& name)
{
    const QDate today = sysclock::today();
    // In January the outgoing total still covers the previous year: on 15 January 2024 the year is
    // "2023", from 1 February 2024 it is "2024".
    const QString year = QString::number(today.month() == 1 ? today.year() - 1 : today.year());
    try {
        int rest, in, out, returnsRest, out2, last;
        yearSummary(name, rest, in, out, returnsRest, out2, last);
        int old = 0;
        DataModule1->getoldnian(name, old);
        setStatus(1, QStringLiteral("去年剩余：") + QString::number(old));

        // The grid's columns and those the row commands read, not the whole row.
        ResultSet r = DataModule1->query(
            QStringLiteral("select ID, ridanwei, yesnomain, rikaudate, cname, barcode, yibinho, jisixio, ricutype, su, "
                           "rucudawei, cuwanli, wendu, sofei, yesshaoed, wanli, ricudanho, bazu, "
                           "strftime('%Y', rikaudate) as lanrisu1, null as lanrisu2 "
                           "from rikau_n where cname = ? order by ID"),
            {name});
        // Running sums in ID order: the stock balance over all years, and the year's outgoing total.
        // The two last columns are read as the row's year and a blank and take the two sums.
        Rows j;
        j.fields = r.columns();
        const int yearCol = r.columnIndex(QStringLiteral("lanrisu1"));
        const int suCol = r.columnIndex(QStringLiteral("su"));
        // The balance has to be computed before takeRows moves the rows out of the result.
        const QVector<qint64> balance = runningSums(r, suCol);
        qint64 yearOut = 0;
        bool anyYearOut = false;
        j.rows = r.takeRows();  // changed in place, not copied
        for (int i = 0; i < j.rows.size(); ++i) {
            QVariantList& row = j.rows[i];
            const qint64 su = row.at(suCol).toLongLong();
            const bool inYear = row.at(yearCol).toString() == year;
            // With su of 100, -30 and -20 in the counted year, the balance runs 100, 70, 50 and
            // the outgoing total is blank, -30, -50. After the first issue a row of another year
            // shows 0 instead of a total.
            if (inYear && su < 0) {
                yearOut += su;
                anyYearOut = true;
            }
            row[yearCol] = QString::number(balance.at(i));
            // Writing to yearCol + 1 relies on lanrisu2 being selected directly after lanrisu1. A
            // column put between them in the query would be overwritten.
            row[yearCol + 1] = anyYearOut ? QVariant(QString::number(inYear ? yearOut : 0)) : QVariant(QString());
        }
        // The members change after everything has been read, so a failed query leaves the earlier
        // journal together with its name and its grid.
        Fjournal = std::move(j);
        FjournalName = name;
        showRows(ui->zuDBGridEh1, Fjournal);
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!Fjournal.rows.isEmpty())
        enable(Fhost.NewSpeedButton6, true);
    // The rows are in ID order, so the last one is the newest entry.
    ui->zuDBGridEh1->last();
}

// where is pasted into the statement, so it must be fixed text that names the journal as n and
// leaves values to the ? marks. Of several rikau_ci rows for one batch the join takes the lowest
// ID; joining them all would repeat the journal row and inflate the footer sums.
void TcukuPage::loadIssued(const QString& where, const QVariantList& params)
{
    // A journal row with its batch row; the journal's own value wins where both have a column.
    const ResultSet r = DataModule1->query(
        QStringLiteral("select n.*, c.dates, c.danwei, c.yiji, c.weigei, c.biweiho, c.bijianfa, "
                       "c.zi, c.xiaohe, c.dahe, c.daxian, c.baozhang from rikau_n n "
                       "join rikau_ci c on c.ID = (select min(c2.ID) from rikau_ci c2 "
                       "where c2.cname = n.cname and c2.yibinho = n.yibinho) "
                       "where ") +
            where + QStringLiteral(" order by n.ID"),
        params);
    Fissued.fields = r.columns();
    Fissued.rows = r.rows();
    showRows(ui->cuGridEh1, Fissued);
}

void TcukuPage::cudanTreeView1Click()
{
    ui->PageControl2->setCurrentIndex(1);
    QTreeWidgetItem* node = selectedNode(ui->cudanTreeView1);
    if (!node)
        return;
    // All the note commands are switched off first and come back for a single note alone. A
    // month's rows are listed, but merging, deleting and these two print buttons need one note
    // number.
    enable(ui->SpeedButton14, false);
    enable(ui->SpeedButton15, false);
    for (QAction* a : {N40, N42, MenuItem1, MenuItem2, Fhost.N32, Fhost.N38})
        enable(a, false);
    try {
        const int level = nodeLevel(node);
        if (level == 2) {
            // The caption "3 月" gives "3" and then "03"; under the year "2024" that makes
            // "202403".
            QString month = node->text(0).section(QLatin1Char(' '), 0, 0);
            if (month.length() == 1)
                month.prepend(QLatin1Char('0'));
            // A text range on the stored dates, which the index on (ricutype, rikaudate) serves.
            const QDate first = QDate::fromString(node->parent()->text(0) + month, QStringLiteral("yyyyMM"));
            // For "202403" the range runs from 1 March up to but not including 1 April, and for
            // December addMonths moves on into the next year. A month number that makes no date,
            // such as 0, falls back to comparing the year and month as text.
            if (first.isValid())
                loadIssued(QStringLiteral("n.ricutype = 3 and n.rikaudate >= ? and n.rikaudate < ?"),
                           {dateformats::storedDateText(first),
                            dateformats::storedDateText(first.addMonths(1))});
            else
                loadIssued(QStringLiteral("n.ricutype = 3 and strftime('%Y%m', n.rikaudate) = ?"),
                           {node->parent()->text(0) + month});
        } else if (level == 3) {
            // "+" keeps the planner on the note index rather than on all issues in ID order.
            loadIssued(QStringLiteral("+n.ricutype = 3 and n.ricudanho = ?"), {node->text(0)});
            enable(ui->SpeedButton14, true);
            enable(ui->SpeedButton15, true);
            for (QAction* a : {N40, N42, MenuItem1, MenuItem2, Fhost.N32, Fhost.N38})
                enable(a, true);
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TcukuPage::zuDBGridEh1CellClick()
{
    enable(Fhost.NewSpeedButton15, true);
    const int r = ui->zuDBGridEh1->currentDataRow();
    // A row without a vaccine name is no journal line, so there is nothing to delete or to look up
    // in the note tree.
    if (!present(Fjournal.value(r, QStringLiteral("cname")))) {
        enable(Fhost.NewSpeedButton14, false);
        return;
    }
    const QString number = Fjournal.value(r, QStringLiteral("ricudanho")).toString();
    if (Fhost.Label13)
        Fhost.Label13->setText(QStringLiteral("单号：") + number);
    // The search may read a year of notes that has not been opened yet, so a click on an old
    // journal row can query the database.
    if (QTreeWidgetItem* hit = findOutNoteNode(number)) {
        // The tree's selection alone follows the journal. cudanTreeView1Click is not run, so the
        // journal page stays in front and the issued grid keeps its rows.
        const QSignalBlocker block(ui->cudanTreeView1);
        ui->cudanTreeView1->setCurrentItem(hit);
    }
    const int type = intOf(Fjournal.value(r, QStringLiteral("ricutype")));
    enable(Fhost.NewSpeedButton14, type >= 3 && type <= 6);
}

void TcukuPage::yicuLisiridEh1CellClick()
{
    const int r = ui->yicuLisiridEh1->currentDataRow();
    const bool line = present(Fstaged.value(r, QStringLiteral("cname")));
    // Correcting and deleting both work on the current row, so they are enabled when it holds a
    // real line; openStagingList disables them again once the list is empty.
    enable(ui->SpeedButton10, line);
    enable(ui->SpeedButton11, line);
    const qint64 cusu = Fstaged.value(r, QStringLiteral("cusu")).toLongLong();
    if (cusu <= 0)
        return;
    try {
        setStatus(0, getPackText(Fstaged.value(r, QStringLiteral("cname")).toString(),
                                 Fstaged.value(r, QStringLiteral("yibinho")).toString(), double(cusu)));
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TcukuPage::cuGridEh1CellClick()
{
    enable(ui->NewSpeedButton1, present(Fissued.value(ui->cuGridEh1->currentDataRow(), QStringLiteral("yibinho"))));
}

void TcukuPage::openStagingList()
{
    const ResultSet r = DataModule1->query(QStringLiteral("select * from zuxianqikau"));
    // Called after a staged line is added, changed or deleted. The rows are replaced as a whole,
    // so a row index taken earlier has to be checked against the new list.
    Fstaged.fields = r.columns();
    Fstaged.rows = r.rows();
    showRows(ui->yicuLisiridEh1, Fstaged);
    // Nothing left to correct or delete in an empty list.
    if (Fstaged.rows.isEmpty()) {
        enable(ui->SpeedButton10, false);
        enable(ui->SpeedButton11, false);
    }
}

// ---- note number and the small look-ups -----------------------------------------------------

void TcukuPage::makeNoteNumber()
{
    // A number is drawn once for a note: the first line finds an empty label and fills it, and the
    // following lines keep what is there. Clearing the label is what starts a new note.
    if (ui->Label4->text().length() >= 3)
        return;
    ui->Label4->setText(newNoteNumber(QStringLiteral("CU"), QStringLiteral("cuDanHo")));
}

bool TcukuPage::lowerStockRow(const QString& name, int kind, int& sanyu, int& lancusu)
{
    // The newest staged line of the same vaccine and kind already has the earlier staged lines
    // deducted, so its figures are the starting point for the next line.
    const ResultSet r = DataModule1->query(
        QStringLiteral("select sanyu, lancusu from zuxianqikau where yesnomain = ? and cname = ? order by ID desc limit 1"),
        {kind, name});
    sanyu = intOf(r.field(QStringLiteral("sanyu")));
    lancusu = intOf(r.field(QStringLiteral("lancusu")));
    return !r.isEmpty();
}

int TcukuPage::unitIndex(const QString& unit)
{
    // Names may occur more than once in danweiname. The lowest ID wins, and an unknown unit gets
    // 0.
    return firstInt(QStringLiteral("select yindex from danweiname where danweiName = ? order by ID limit 1"), unit);
}

int TcukuPage::subtypeIndex(const QString& name)
{
    return vaccineOrder(name);
}

int TcukuPage::counterpartFlag(const QString& person)
{
    return firstInt(QStringLiteral("select yesxian from danweiname where cname = ? order by ID limit 1"), person);
}

int TcukuPage::vaccineClass(const QString& name)
{
    // The first vaccine node of that name in tree order decides, as a click on it would.
    return firstInt(QStringLiteral("select s.ctype from sanbintype_zi z join sanbintype s on s.yimztye = z.yimztye "
                                   "where z.cname = ? order by s.clindex, s.ID, z.clindex, z.ID limit 1"),
                    name);
}

// ---- staging ----------------------------------------------------------------------------------

void TcukuPage::SpeedButton12Click()
{
    // The lambda below holds this date by reference, so the line description must not be used
    // after this method returns.
    const QDate today = sysclock::today();
    // Describes this page's part of a staged line for stageLine: the tables and texts, and
    // callbacks into the page. enter shows the dialog and returns the column values, or nullopt
    // when the user cancels or the input is refused.
    StagedLine line;
    line.page = this;
    line.right = rights::kStockOut;
    line.makeNumber = [this] { makeNoteNumber(); };
    line.tree = ui->yicuTreeView1;
    line.stagingTable = QStringLiteral("zuxianqikau");
    line.takenExpr = QStringLiteral("cusu");
    line.takenOf = [](const Values& row) { return fieldOf(row, QStringLiteral("cusu")).toLongLong(); };
    line.aboveStockText = kAboveStock;
    line.reopen = [this] { openStagingList(); };
    line.grid = ui->yicuLisiridEh1;
    line.enter = [this, &today](QTreeWidgetItem* node) -> std::optional<Values> {
        const QString name = node->text(0);
        int rest = 0, in = 0, out = 0, returnsRest = 0, out2 = 0, last = 0;
        yearSummary(name, rest, in, out, returnsRest, out2, last);

        // The newest journal row of this year, else of last year.
        int year = today.year();
        auto newestOf = [&name](int y) {
            return DataModule1->query(QStringLiteral("select * from rikau_n where cname = ? and "
                                                     "strftime('%Y', rikaudate) = ? order by ID desc limit 1"),
                                      {name, QString::number(y)});
        };
        ResultSet lastRow = newestOf(year);
        if (lastRow.isEmpty())
            lastRow = newestOf(year - 1);
        if (lastRow.isEmpty()) {
            ui::info(this, QStringLiteral("失效期为：%1的疫苗仓库中没有货物了，怎么出库？").arg(year));
            return std::nullopt;
        }

        TyicuForm2 d(this);
        const auto b = d.boxes();
        d.reok = false;
        b.zhonSuEdit5->setText(QString::number(rest));
        // The whole remaining stock is proposed as the quantity; the user lowers it to what really
        // goes out.
        b.Edit2->setText(QString::number(rest));
        b.Edit1->setText(name);
        b.ComboBox1->setCurrentIndex(0);
        // The state of the parent node is the vaccine's class, and class 1 preselects the second
        // entry of the list. A corrected line has no tree node at hand and takes its class from
        // vaccineClass instead.
        d.Fmainfei = stateIndex(node->parent());
        b.DateTimePicker3->setDate(today);
        if (d.Fmainfei == 1)
            b.ComboBox1->setCurrentIndex(1);
        d.Fyibinho = lastRow.field(QStringLiteral("yibinho")).toString();
        b.ComboBox3->setEditText(d.Fyibinho);
        const QDate expiry = dateformats::storedDate(lastRow.field(QStringLiteral("jisixio")));
        if (expiry.isValid())
            b.DateTimePicker1->setDate(expiry);
        b.Edit4->setText(numberText(lastRow.field(QStringLiteral("sofei"))));
        b.Edit7->setText(numberText(lastRow.field(QStringLiteral("jihofei"))));
        if (present(lastRow.field(QStringLiteral("ridanwei"))))
            b.ridanweiEdit->setText(lastRow.field(QStringLiteral("ridanwei")).toString());
        if (!Fstaged.rows.isEmpty()) {
            // The receiver is proposed from the selected staged line. With no line selected the
            // index is negative, and qMax turns it into the first line.
            const int cur = qMax(0, ui->yicuLisiridEh1->currentDataRow());
            b.Edit13->setEditText(Fstaged.value(cur, QStringLiteral("rucudawei")).toString());
            b.Edit15->setEditText(Fstaged.value(cur, QStringLiteral("cuwanli")).toString());
        }
        d.Fstaged = stagedFromBatches(QStringLiteral("zuxianqikau"), QStringLiteral("cusu"), name);
        if (ui::exec(&d) != QDialog::Accepted)
            return std::nullopt;

        int q = 0;
        double price = 0, amount = 0, cost = 0;
        // All four boxes must hold valid numbers before any of them is used; otherwise nothing is
        // staged.
        if (!fields::readWhole(b.Edit2->text(), &q) || !fields::readDecimal(b.Edit4->text(), &price) ||
            !fields::readDecimal(b.Edit6->text(), &amount) || !fields::readDecimal(b.Edit7->text(), &cost)) {
            ui::info(this, kNotNumbers);
            return std::nullopt;
        }
        if (q <= 0) {
            ui::info(this, kQuantityNotPositive);
            return std::nullopt;
        }
        // The same text serves the search in rikau_ci and the staged row, so the line names the
        // batch whose data it carries.
        const QString batch = TrimOrDash(b.ComboBox3->currentText());
        const ResultSet ci = DataModule1->query(
            QStringLiteral("select * from rikau_ci where cname = ? and yibinho = ? order by ID limit 1"), {name, batch});
        auto ciText = [&ci](const char* f) { return TrimOrDash(ci.field(QLatin1String(f)).toString()); };
        auto ciInt = [&ci](const char* f) { return intOf(ci.field(QLatin1String(f))); };

        int sanyu = 0, lancusu = 0;
        // The first line starts from the year's figures and later ones from the line before. With
        // 100 in stock, a line of 30 gets a sanyu of 70; the next line of the same kind with 20
        // gets 50, while lancusu grows by 30 and then by 20.
        if (lowerStockRow(name, intOf(lastRow.field(QStringLiteral("yesnomain"))), sanyu, lancusu)) {
            sanyu -= q;
            lancusu += q;
        } else {
            sanyu = rest - q;
            lancusu = out + q;
        }
        const QString unit = TrimOrDash(b.Edit13->currentText());
        const QString person = TrimOrDash(b.Edit15->currentText());
        // The quantity goes into cusu and su stays 0, because confirming writes the negative su
        // into the journal itself. cudanho is read from Label4 at this moment, so the note number
        // has to be there by the time the dialog is accepted.
        return Values{{"ricuyes", 1},
                      {"rikaudate", dateformats::storedDateText(b.DateTimePicker3->date())},
                      {"cname", name},
                      {"barcode", TrimOrDash(lastRow.field(QStringLiteral("barcode")).toString())},
                      {"ridanwei", ciText("ridanwei")},
                      {"yiji", ciInt("yiji")},
                      {"weigei", ciText("weigei")},
                      {"yibinho", batch},
                      {"jisixio", dateformats::storedDateText(b.DateTimePicker1->date())},
                      {"biweiho", ciText("biweiho")},
                      {"bijianfa", ciText("bijianfa")},
                      {"danwei", ciText("danwei")},
                      {"dates", ci.field(QStringLiteral("dates"))},
                      {"zi", ciInt("zi")},
                      {"xiaohe", ciInt("xiaohe")},
                      {"dahe", ciInt("dahe")},
                      {"daxian", ciInt("daxian")},
                      {"su", 0},
                      {"ricutype", 3},
                      {"cusu", q},
                      {"sanyu", sanyu},
                      {"lancusu", lancusu},
                      {"deisu", 0},
                      {"lanrisu", 0},
                      {"yesfei", amount},
                      {"sofei", price},
                      {"jihofei", cost},
                      {"cuwanli", person},
                      {"rucudawei", unit},
                      {"xainzhenyindex", unitIndex(unit)},
                      {"yindex", subtypeIndex(name)},
                      {"yesxian", counterpartFlag(person)},
                      {"wanli", TrimOrDash(LoginDisplayName)},
                      {"yesnomain", b.ComboBox1->currentIndex()},
                      {"bazu", TrimOrDash(b.bazuEdit10->text())},
                      {"cudanho", TrimOrDash(ui->Label4->text())},
                      {"wendu", TrimOrDash(lastRow.field(QStringLiteral("wendu")).toString())},
                      {"cuyaoji", intOf(lastRow.field(QStringLiteral("cuyaoji")))},
                      {"yesshaoed", b.CheckBox1->isChecked() ? 1 : 0},
                      {"Postdate", dateformats::storedDateText(today)}};
    };
    stageLine(line);
}

void TcukuPage::SpeedButton10Click()
{
    if (!stockviews::hasRight(this, rights::kStockOut))
        return;
    // Switched off until a staged line is clicked again, which is where yicuLisiridEh1CellClick
    // enables it.
    enable(ui->SpeedButton10, false);
    const int r = ui->yicuLisiridEh1->currentDataRow();
    if (r < 0 || r >= Fstaged.rows.size())
        return;
    auto v = [this, r](const char* f) { return Fstaged.value(r, QLatin1String(f)); };
    try {
        const QString name = v("cname").toString();
        TyicuForm2 d(this);
        const auto b = d.boxes();
        // The vaccine of a staged line is fixed; a correction may change its batch but not turn it
        // into another vaccine.
        b.Edit1->setEnabled(false);
        d.reok = true;
        d.Fbijianfa = QStringLiteral("-");
        // The vaccine's class decides whether the cash box is live, as for a new line.
        d.Fmainfei = vaccineClass(name);
        b.Edit1->setText(name);
        b.ComboBox3->setEditText(v("yibinho").toString());
        const QDate expiry = dateformats::storedDate(v("jisixio"));
        if (expiry.isValid())
            b.DateTimePicker1->setDate(expiry);
        b.zhonSuEdit5->setText(QString::number(intOf(v("sanyu"))));
        b.Edit2->setText(QString::number(intOf(v("cusu"))));
        b.Edit4->setText(numberText(v("sofei")));
        b.Edit6->setText(numberText(v("yesfei")));
        b.Edit15->setEditText(v("cuwanli").toString());
        b.Edit13->setEditText(v("rucudawei").toString());
        b.ComboBox1->setCurrentIndex(intOf(v("yesnomain")));
        // The box first: ticking it rewrites the remark, which then gets its staged text.
        b.CheckBox1->setChecked(intOf(v("yesshaoed")) == 1);
        b.bazuEdit10->setText(v("bazu").toString());
        const QDate moved = dateformats::storedDate(v("rikaudate"));
        if (moved.isValid())
            b.DateTimePicker3->setDate(moved);
        if (present(v("bijianfa")))
            d.Fbijianfa = v("bijianfa").toString();
        d.Fstaged = stagedFromBatches(QStringLiteral("zuxianqikau"), QStringLiteral("cusu"), name, v("ID"));
        if (ui::exec(&d) != QDialog::Accepted)
            return;

        int q = 0;
        double price = 0, amount = 0;
        if (!fields::readWhole(b.Edit2->text(), &q) || !fields::readDecimal(b.Edit4->text(), &price) ||
            !fields::readDecimal(b.Edit6->text(), &amount)) {
            ui::info(this, kNotNumbers);
            return;
        }
        if (q <= 0) {
            ui::info(this, kQuantityNotPositive);
            return;
        }
        const QString batch = b.ComboBox3->currentText();
        // The check uses the batch now in the box, which may differ from the staged one. Any text
        // returned names the shortage and stops the update.
        const QString refusal =
            aboveRestText(QStringLiteral("zuxianqikau"), QStringLiteral("cusu"), name, batch, q, kAboveStock, v("ID"));
        if (!refusal.isEmpty()) {
            ui::info(this, refusal);
            return;
        }
        // The ID finds the line, and the vaccine name and note number are not among the columns
        // set, so the line stays part of its note. cusu and su are written together as q and -q,
        // for example 30 and -30.
        DataModule1->exec(QStringLiteral("update zuxianqikau set rikaudate = ?, yibinho = ?, jisixio = ?, cusu = ?, "
                                         "su = ?, sofei = ?, yesfei = ?, cuwanli = ?, rucudawei = ?, bijianfa = ?, "
                                         "bazu = ?, yesnomain = ?, yesshaoed = ? where ID = ?"),
                          {dateformats::storedDateText(b.DateTimePicker3->date()), batch,
                           dateformats::storedDateText(b.DateTimePicker1->date()), q, -q, price, amount, b.Edit15->currentText(),
                           b.Edit13->currentText(), d.Fbijianfa, b.bazuEdit10->text(), b.ComboBox1->currentIndex(),
                           b.CheckBox1->isChecked() ? 1 : 0, v("ID")});
        openStagingList();
        // The update neither adds nor removes a line, so the index still fits after the reload and
        // the corrected line stays selected.
        ui->yicuLisiridEh1->setCurrentDataRow(r);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TcukuPage::SpeedButton11Click()
{
    const int r = ui->yicuLisiridEh1->currentDataRow();
    if (r < 0 || r >= Fstaged.rows.size())
        return;
    if (!ui::warningYesNo(this, kDeleteQuestion))
        return;
    // The line that the correction button was enabled for is about to go, so the button waits for
    // the next click.
    enable(ui->SpeedButton10, false);
    try {
        deleteStagedLine(QStringLiteral("zuxianqikau"), Fstaged, r, ui->yicuLisiridEh1, [this] { openStagingList(); });
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TcukuPage::SpeedButton13Click()
{
    if (!stockviews::hasRight(this, rights::kStockOut))
        return;
    if (Fstaged.rows.isEmpty()) {
        ui::info(this, QStringLiteral("出库表中没有数据，如何出库？"));
        return;
    }
    if (!ui::warningYesNo(this, QStringLiteral("一旦确认出库，将不能更改，确定要出库吗？")))
        return;
    const QString today = dateformats::storedDateText(sysclock::today());
    // Describes for confirmOnPage how the staged lines become journal rows: where the lines and
    // the note numbers are kept, which field holds the quantity, and the texts for a refusal.
    StagedNote note;
    note.stagingTable = QStringLiteral("zuxianqikau");
    note.quantityField = QStringLiteral("cusu");
    note.refusedText = QStringLiteral("出库表中有出库数量不大于0的疫苗（%1 %2），不能出库！");
    note.numbersTable = QStringLiteral("cuDanHo");
    note.number = ui->Label4->text();
    note.numberField = QStringLiteral("cudanho");
    note.belowZeroText = kAboveStock;
    // Columns with the same name in both tables are copied as they are, and the rest are set here.
    // The sign turns: a staged 30 becomes su = -30, which is what lowers the running balance in
    // showJournal. The staged cudanho becomes the journal's ricudanho, by which the note is found
    // later.
    note.journalRow = [&today](const ResultSet& st, int r, qint64 q) {
        auto v = [&st, r](const char* f) { return st.value(r, QLatin1String(f)); };
        Values journal;
        for (const char* f : {"yesnomain", "cname", "barcode", "yibinho", "ridanwei", "sofei", "cuwanli", "rucudawei",
                              "wanli", "jihofei", "wendu", "bazu", "yesfei", "xainzhenyindex", "yindex", "cuyaoji",
                              "yesxian", "yesshaoed", "rikaudate", "jisixio"})
            journal.append({QLatin1String(f), v(f)});
        journal.append({QStringLiteral("ricutype"), 3});
        journal.append({QStringLiteral("su"), -q});
        journal.append({QStringLiteral("ricudanho"), v("cudanho")});
        journal.append({QStringLiteral("Postdate"), today});
        return journal;
    };
    // A staged line without a production date falls back to today's date.
    note.batchDate = [&today](const ResultSet& st, int r) {
        const QVariant dates = st.value(r, QStringLiteral("dates"));
        return present(dates) ? dates : QVariant(today);
    };
    // This must be read before the note is written, as addOutNotesAfter looks for rows with higher
    // IDs. An empty journal gives 0, and then every row counts as new.
    qint64 lastId = 0;
    try {
        lastId = DataModule1->query(QStringLiteral("select max(ID) from rikau_n")).value(0, 0).toLongLong();
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!confirmOnPage(
            this, note, ui->Label4, [] { return newNoteNumber(QStringLiteral("CU"), QStringLiteral("cuDanHo")); },
            [this] { openStagingList(); }))
        return;
    try {
        openStagingList();
        addOutNotesAfter(lastId);
        // addOutNotesAfter has just selected the latest note in the tree. Running the click
        // handler loads its rows into the issued grid and enables the print commands.
        cudanTreeView1Click();
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // The empty label makes makeNoteNumber draw a new number for the next line staged.
    ui->Label4->clear();
    // The journal and the yearly figures of the vaccine on the page, with the note's rows in them;
    // another page may have written the status bar meanwhile.
    if (!FjournalName.isEmpty()) {
        if (Fhost.Label13)
            Fhost.Label13->setText(FjournalName + QStringLiteral(" 流水帐"));
        // showJournal refreshes the grid and the status bar without switching pages, so the issued
        // note stays in front.
        showJournal(FjournalName);
    }
}

// ---- issued rows ------------------------------------------------------------------------------

void TcukuPage::deleteJournalRow(DbGrid* grid, Rows& rows, QAbstractButton* button)
{
    if (!stockviews::hasRight(this, rights::kOutEdit))
        return;
    // The index is used on both the grid and rows, so the caller must pass a pair that belongs
    // together: Fjournal with the journal grid, Fissued with the issued grid.
    const int r = grid->currentDataRow();
    if (r < 0 || r >= rows.rows.size())
        return;
    if (!ui::warningYesNo(this, kDeleteQuestion))
        return;
    const QVariant id = rows.value(r, QStringLiteral("ID"));
    ResultSet now;
    try {
        // The stored row decides, not the grid's copy of it.
        now = DataModule1->query(QStringLiteral("select yesshaoed, cname from rikau_n where ID = ?"), {id});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!now.isEmpty() && intOf(now.field(QStringLiteral("yesshaoed"))) == 1) {
        ui::info(this, kPaidNoDelete);
        return;
    }
    // Once the row is dropped, the index points at a different row, so the button stays off until
    // a cell is clicked again.
    enable(button, false);
    const QString name = now.field(QStringLiteral("cname")).toString();
    // A row that is gone already only leaves the grid.
    const stockrules::Outcome done = stockrules::deleteJournalRowOnPage(this, id, [&] {
        DataModule1->jiluzhozorizi(kModule, QStringLiteral("删除：ID:%1 %2").arg(id.toString(), name));
    });
    if (done != stockrules::Outcome::Refused)
        dropRow(grid, rows, r);
}

void TcukuPage::NewSpeedButton14Click()
{
    deleteJournalRow(ui->zuDBGridEh1, Fjournal, Fhost.NewSpeedButton14);
}

void TcukuPage::NewSpeedButton1Click()
{
    deleteJournalRow(ui->cuGridEh1, Fissued, ui->NewSpeedButton1);
}

void TcukuPage::NewSpeedButton15Click()
{
    if (!stockviews::hasRight(this, rights::kOutEdit))
        return;
    const int r = ui->zuDBGridEh1->currentDataRow();
    if (r < 0 || r >= Fjournal.rows.size())
        return;
    auto v = [this, r](const char* f) { return Fjournal.value(r, QLatin1String(f)); };
    // The button is enabled for any journal row, so the type is checked here; this page corrects
    // types 3, 4 and 8.
    const int type = intOf(v("ricutype"));
    if (type != 3 && type != 4 && type != 8) {
        ui::info(this, QStringLiteral("只能修改下发和售出的疫苗！"));
        return;
    }
    enable(Fhost.NewSpeedButton15, false);

    TinputcicuForm2 d(this);
    const auto b = d.boxes();
    d.setWindowTitle(QStringLiteral("出库修改："));
    b.Edit1->setEnabled(false);
    b.Edit1->addItem(v("cname").toString());
    b.Edit1->setCurrentIndex(0);
    b.Edit2->setText(v("barcode").toString());
    b.Edit6->setText(v("yibinho").toString());
    const QDate expiry = dateformats::storedDate(v("jisixio"));
    if (expiry.isValid())
        b.DateTimePicker1->setDate(expiry);
    b.CheckBox1->setChecked(intOf(v("yesshaoed")) == 1);
    const QDate moved = dateformats::storedDate(v("rikaudate"));
    if (moved.isValid())
        b.DateTimePicker3->setDate(moved);
    b.ComboBox1->clear();
    b.ComboBox1->addItems(TinputcicuForm2::outboundTypeWords());
    // The stored type serves directly as the list position, so the order of outboundTypeWords is
    // tied to the type numbers.
    b.ComboBox1->setCurrentIndex(type);
    // Issues are stored as negative numbers but edited as positive ones: -30 is shown as 30, and
    // the update below turns it back.
    b.Edit9->setText(QString::number(-v("su").toLongLong()));
    if (!v("wendu").isNull())
        b.Edit13->setText(v("wendu").toString());
    b.Edit4->setText(numberText(v("sofei")));
    b.ComboBox4->setCurrentIndex(intOf(v("yesnomain")));
    b.Edit10->setText(v("bazu").toString());
    if (present(v("rucudawei")))
        b.Edit15->setEditText(v("rucudawei").toString());
    if (present(v("cuwanli")))
        b.Edit14->setEditText(v("cuwanli").toString());
    b.Edit3->setText(v("ridanwei").toString());
    d.re = true;
    d.yesOK = false;
    d.setAcceptText(QStringLiteral("修改"));
    d.setQuantityCaption(QStringLiteral("出库数量："));
    ui::exec(&d);
    // Whether to go on is told by yesOK, not by the result of exec; it was cleared above so that
    // closing the dialog changes nothing.
    if (!d.yesOK)
        return;

    int q = 0;
    double price = 0;
    if (!fields::readWhole(b.Edit9->text(), &q) || !fields::readDecimal(b.Edit4->text(), &price)) {
        ui::info(this, kNotNumbers);
        return;
    }
    if (q <= 0) {
        ui::info(this, kQuantityNotPositive);
        return;
    }
    // An issue raised past what its batch holds is refused whole.
    const stockrules::Outcome done = stockrules::writeJournalRowsOnPage(
        this, stockrules::Edit::Change, QStringLiteral("ID = ?"), {v("ID")}, [&] {
            // The amount is worked out afresh from quantity and price, so 30 at 2.5 stores 75.
            // Type, batch and vaccine are not among the columns written.
            DataModule1->exec(QStringLiteral("update rikau_n set rikaudate = ?, ridanwei = ?, bazu = ?, su = ?, "
                                             "yesfei = ?, sofei = ?, cuwanli = ?, wanli = ?, yesshaoed = ? where ID = ?"),
                              {dateformats::storedDateText(b.DateTimePicker3->date()), b.Edit3->text(), b.Edit10->text(),
                               -q, q * price, price, b.Edit14->currentText(), LoginDisplayName,
                               b.CheckBox1->isChecked() ? 1 : 0, v("ID")});
            // The manufacturer and the remark also go to the batch, found by number and vaccine,
            // so every rikau_ci row of that batch gets them.
            DataModule1->exec(QStringLiteral("update rikau_ci set ridanwei = ?, bazu = ? where yibinho = ? and cname = ?"),
                              {b.Edit3->text(), b.Edit10->text(), v("yibinho"), v("cname")});
        });
    if (done == stockrules::Outcome::Refused)
        return;
    // A changed quantity shifts the balance of all later rows, so the selected vaccine's journal
    // is read and summed again instead of one row being patched.
    yicuTreeView1Click();
}

// ---- whole notes ------------------------------------------------------------------------------

void TcukuPage::MenuItem1Click()
{
    if (!stockviews::hasRight(this, rights::kOutEdit))
        return;
    QTreeWidgetItem* node = selectedNode(ui->cudanTreeView1);
    if (!node)
        return;
    // A copy, because the node is deleted further down while the number is still needed.
    const QString from = node->text(0);
    TdanrenForm1 d(this);
    d.setPrompt(QStringLiteral("把单号:") + from + QStringLiteral(" 合并到："));
    d.setTarget(from);
    if (ui::exec(&d) != QDialog::Accepted)
        return;
    const QString to = d.target();
    try {
        // The target must already occur in the journal, so a mistyped number cannot create a new
        // note.
        if (DataModule1->query(QStringLiteral("select 1 from rikau_n where ricudanho = ? limit 1"), {to}).isEmpty()) {
            ui::info(this, QStringLiteral("没有这个：") + to + QStringLiteral("单号,怎么合并？"));
            return;
        }
        if (!ui::questionYesNo(this, QStringLiteral("真的要把：单号") + from + QStringLiteral("合并到这个：") + to +
                                         QStringLiteral("单号吗？")))
            return;
        // The rows of the note move in one statement; their dates and quantities stay, and the
        // target keeps its place in the tree.
        DataModule1->exec(QStringLiteral("update rikau_n set ricudanho = ? where ricudanho = ?"), {to, from});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // A note merged into itself is still there.
    if (to != from) {
        // The level is read from the node and the caches are cleaned before the node is deleted.
        if (nodeLevel(node) == 3)
            forgetOutNote(from);
        delete node;
    }
}

void TcukuPage::MenuItem2Click()
{
    if (!stockviews::hasRight(this, rights::kOutEdit))
        return;
    QTreeWidgetItem* node = selectedNode(ui->cudanTreeView1);
    if (!node)
        return;
    if (!ui::warningYesNo(this, kDeleteQuestion))
        return;
    const QString number = node->text(0);
    try {
        // One paid row is enough to keep the whole note. The stored rows are asked, not the grid,
        // which may show something else by now.
        if (!DataModule1
                 ->query(QStringLiteral("select 1 from rikau_n where ricudanho = ? and yesshaoed = 1 limit 1"), {number})
                 .isEmpty()) {
            ui::info(this, kPaidNoDelete);
            return;
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    const stockrules::Outcome done = stockrules::writeJournalRowsOnPage(
        this, stockrules::Edit::Delete, QStringLiteral("ricudanho = ?"), {number}, [&] {
            // The rows are listed and logged before the delete, since afterwards there would be
            // nothing left to name in the log. Each row gets its own entry with ID and vaccine.
            const ResultSet rows = DataModule1->query(
                QStringLiteral("select ID, cname from rikau_n where ricudanho = ? order by ID"), {number});
            for (int r = 0; r < rows.rowCount(); ++r)
                DataModule1->jiluzhozorizi(kModule, QStringLiteral("删除：ID:%1 %2").arg(
                                                        rows.value(r, 0).toString(), rows.value(r, 1).toString()));
            DataModule1->exec(QStringLiteral("delete from rikau_n where ricudanho = ?"), {number});
        });
    if (done == stockrules::Outcome::Refused)
        return;
    if (nodeLevel(node) == 3)
        forgetOutNote(number);
    // Deleting the item also takes it out of the tree. A refused deletion has returned above, so
    // the note then stays visible.
    delete node;
}

// ---- printing ---------------------------------------------------------------------------------

NoteJob TcukuPage::noteJob(const QString& title)
{
    NoteJob job;
    job.title = title;
    job.ruled = ui->tableCheckBox->isChecked();
    job.preview = ui->preewCheckBox->isChecked();
    job.BottomMargin = printjob::kNoteBottomMargin;
    // The margin is also handed back to the host through its pointer, so preparing a job changes a
    // value outside this page.
    if (Fhost.BottomMargin)
        *Fhost.BottomMargin = job.BottomMargin;
    return job;
}

void TcukuPage::SpeedButton14Click()
{
    if (!Fhost.MWPrintObject1)
        return;
    // The rows as the note tree loaded them into the issued grid; none: one empty page.
    const NoteJob job = noteJob(Fhost.Fcusutext ? *Fhost.Fcusutext : QString());
    // Prints what the issued grid holds at the moment, so the selected note must have been loaded
    // by cudanTreeView1Click first.
    printNoteRows(*Fhost.MWPrintObject1, noteRowsOfGrid(*ui->cuGridEh1), false, job);
}

void TcukuPage::SpeedButton15Click()
{
    if (!Fhost.MWPrintObject1)
        return;
    const NoteJob job = noteJob(QString());
    try {
        // Unlike the note print this one can raise a DbError, so it is wrapped; the text from the
        // host is optional and empty when not set.
        printTransportRecord(*Fhost.MWPrintObject1, noteRowsOfGrid(*ui->cuGridEh1),
                             Fhost.Fyutext ? *Fhost.Fyutext : QString(), job);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TcukuPage::NewSpeedButton19Click()
{
    if (!Fhost.MWPrintObject1)
        return;
    const NoteJob job = noteJob(deliveryListTitle());
    try {
        // Prints the lines still waiting in the staging table, before they are confirmed;
        // NewSpeedButton20Click is the counterpart for rows already issued.
        printDeliveryRows(*Fhost.MWPrintObject1, loadStagedDeliveryRows(), job);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TcukuPage::NewSpeedButton20Click()
{
    if (!Fhost.MWPrintObject1)
        return;
    const NoteJob job = noteJob(deliveryNoteTitle());
    try {
        // The rows as the note tree loaded them: a note's, or a month's.
        printDeliveryRows(*Fhost.MWPrintObject1, deliveryRowsOf(noteRowsOfGrid(*ui->cuGridEh1)), job);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}
