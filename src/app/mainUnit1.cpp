/*
 * Runs the main window of the vaccine stock program: it builds the pages, tray icon, backup timer
 * and web server, logs the user in, and turns clicks into pages and dialogs. The constructor only
 * makes and connects objects; FormCreate comes afterwards to read the settings, log in and start
 * the server. Page buttons run through toolBarCommand and most menu items through menuCommand,
 * which show exceptions as message boxes, so the code they run may throw. FbackupBusy is shared
 * state: while a full backup or an automatic-copy message is open, it keeps the timer from
 * starting another check. Closing the window emits mainClosed, whereas hiding it to the
 * notification area does not.
 */
#include "app/mainUnit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "app/appinit.h"
#include "app/cukuPage.h"
#include "app/deihoPage.h"
#include "common/dialoglook.h"
#include "common/stockViews.h"
#include "app/homeLists.h"
#include "app/findIDUnit1.h"
#include "app/inputpassUnit2.h"
#include "app/journalResort.h"
#include "app/StyUnit1.h"
#include "app/remimaUnit1.h"
#include "app/rendataUnit1.h"
#include "app/rihoUnit1.h"
#include "app/setUnit2.h"
#include "app/sysdatetimeUnit1.h"
#include "db/backupUnit.h"
#include "reports/yimaoyaoUnit1.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "db/rights.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/devmode.h"
#include "platform/failurewords.h"
#include "platform/ui.h"
#include "print/PrintDrv.h"
#include "print/mypanelUnit2.h"
#include "reports/SanfeiYimaoUnit1.h"
#include "reports/fanxingUnit2.h"
#include "reports/fwebUnit1.h"
#include "reports/sanyuoutkauUnit1.h"
#include "reports/nianduUnit1.h"
#include "reports/jinduUnit2.h"
#include "ui_mainUnit1.h"

// The destructor clears this only if it still points to the window being destroyed, so a second
// window's pointer would survive the end of the first.
TmainForm1* mainForm1 = nullptr;

namespace {
const QString kMenuModule = QStringLiteral("主菜单：");
// These two captions double as state. N44Click and the tray double-click look for kShowWindow in
// the menu item's text to learn that the window is hidden, so code that hides or shows the window
// has to set the caption too.
const QString kShowWindow = QStringLiteral("显示管理窗口");
const QString kHideWindow = QStringLiteral("隐藏管理窗口");
}  // namespace

// Nothing here needs a logged-in user. The pages receive pointers to controls and members, so
// whatever they are handed must be created before the setHost calls.
TmainForm1::TmainForm1(QWidget* parent) : QMainWindow(parent), ui(new Ui::TmainForm1)
{
    appinit::loadWindowResources();
    ui->setupUi(this);
    cukuPage = new TcukuPage(ui->TabSheet3);
    ui->stockOutLayout->addWidget(cukuPage);
    deihoPage = new TdeihoPage(ui->TabSheet4);
    ui->returnsLayout->addWidget(deihoPage);

    // Tool bar: a flat panel in the window colour.
    ui->myRzPanel1->setVisualStyle(TmyRzCustomPanel::vsGradient);
    ui->myRzPanel1->setBorderOuter(TmyRzCustomPanel::fsNone);

    int col = 0;
    for (int w : {200, 70, 70, 70, 110})
        ui->sudixingListView2->header()->resizeSection(col++, w);
    col = 0;
    for (int w : {200, 70, 100, 70, 150})
        ui->caosiListView1->header()->resizeSection(col++, w);

    for (int w : {150, 150, 250, 130, 150}) {
        auto* panel = new QLabel(ui->StatusBar1);
        // size() is read before the panel is appended, so it is the index of the panel being made:
        // names run from StatusBar1Panel0 to StatusBar1Panel4, and the fifth pass, finding 4, is
        // the last. A sixth width in the list would need the test for the last panel changed as
        // well.
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(FstatusPanels.size()));
        // The last panel takes the rest of the bar, so that the yearly summary shows whole.
        const bool last = FstatusPanels.size() == 4;
        if (last) {
            panel->setMinimumWidth(w);
            // A narrow window shows the summary on more lines.
            panel->setWordWrap(true);
        } else
            panel->setFixedWidth(w);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        ui->StatusBar1->addWidget(panel, last ? 1 : 0);
        FstatusPanels << panel;
    }

    // Stored properties; every job sets zoom, preview, print dialog, paper and orientation itself.
    MWPrintObject1 = new TMWPrintObject(this);
    MWPrintObject1->setObjectName(QStringLiteral("MWPrintObject1"));
    MWPrintObject1->AutomaticPaging = false;
    MWPrintObject1->Preview = false;
    MWPrintObject1->ShowProgress = true;
    MWPrintObject1->ShowPrintDialog = true;
    MWPrintObject1->SetOrientation(poPortrait);
    MWPrintObject1->PrintPageNumbers = false;
    MWPrintObject1->StartPercent = P6_Full;
    MWPrintObject1->SetPaperSize(PAPER_LETTER);
    MWPrintObject1->ShowCancelBtn = false;
    MWPrintObject1->setMeasurement(mtInches);
    MWPrintObject1->AutoPageFeed = true;
    // The addresses of Fcusutext and Fyutext are passed, not their present values, because
    // readSettings fills them later, in FormCreate. The status panels and the print object are
    // handed over too, which is why they are made above.
    cukuPage->setHost({ui->NewSpeedButton15, ui->NewSpeedButton14, ui->Label13, ui->NewSpeedButton6, FstatusPanels,
                       ui->stockMenu->menuAction(), ui->N38, MWPrintObject1, &Fcusutext, &Fyutext, &BottomMargin});
    // The returns page borrows the stock-out page's button and preview box, so cukuPage has to
    // exist first and both pages share one preview choice.
    deihoPage->setHost({FstatusPanels, ui->NewSpeedButton6, cukuPage->stockOutButton(), cukuPage->previewBox(),
                        MWPrintObject1, &Fdeisutext});

    // After the controls made here, so that they take it too.
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 14);

    TrayIcon1 = new QSystemTrayIcon(QIcon(QStringLiteral(":/app/images/app32.png")), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("疫苗管理程序"));
    IcoPopupMenu2 = new QMenu(this);
    IcoPopupMenu2->setObjectName(QStringLiteral("IcoPopupMenu2"));
    N44 = IcoPopupMenu2->addAction(QStringLiteral("隐藏主窗口"));
    N44->setObjectName(QStringLiteral("N44"));
    N24 = IcoPopupMenu2->addAction(QStringLiteral("退出"));
    N24->setObjectName(QStringLiteral("N24"));
    TrayIcon1->setContextMenu(IcoPopupMenu2);
    connect(N44, &QAction::triggered, this, &TmainForm1::N44Click);
    connect(N24, &QAction::triggered, this, &TmainForm1::N24Click);
    // A double-click only brings the window back. While it is shown the caption does not contain
    // kShowWindow, and the double-click does nothing.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick && N44->text().contains(kShowWindow))
            N44Click();
    });

    // Made before the timer starts, because each tick that is not held back by FbackupBusy uses
    // it.
    FautoCopies = std::make_unique<backup::AutoCopies>();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick a second. The timer runs from here on, so ticks also arrive while the modal login
    // dialog runs its event loop.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TmainForm1::Timer1Timer);
    Timer1->start();

    // Only the object and its two callbacks are set up here; the server starts to listen in
    // switchServerOn, after the login.
    server1 = std::make_unique<httpserver::HttpServer>(&fweb::server1CommandGet, &fweb::server1AnswerReady);
    batDataBase = std::make_unique<SqliteDb>();

    connect(ui->SpeedButtona1, &QToolButton::clicked, this, &TmainForm1::SpeedButtona1Click);
    connect(ui->SpeedButtona2, &QToolButton::clicked, this, &TmainForm1::SpeedButtona2Click);
    connect(ui->SpeedButtona5, &QToolButton::clicked, this, &TmainForm1::SpeedButtona5Click);
    connect(ui->SpeedButtona7, &QToolButton::clicked, this, &TmainForm1::SpeedButtona7Click);
    connect(ui->SpeedButtona4, &QToolButton::clicked, this, &TmainForm1::SpeedButtona4Click);
    connect(ui->NewSpeedButton6, &QToolButton::clicked, this, &TmainForm1::NewSpeedButton6Click);
    connect(ui->X1, &QAction::triggered, this, &TmainForm1::X1Click);
    connect(ui->N38, &QAction::triggered, this, &TmainForm1::N38Click);
    connect(ui->N52, &QAction::triggered, this, &TmainForm1::N52Click);
    connect(ui->N11, &QAction::triggered, this, &TmainForm1::N11Click);
    connect(ui->N9, &QAction::triggered, this, &TmainForm1::N9Click);
    connect(ui->N7, &QAction::triggered, this, &TmainForm1::N7Click);
    connect(ui->EXEC1, &QAction::triggered, this, &TmainForm1::EXEC1Click);
    connect(ui->N6, &QAction::triggered, this, &TmainForm1::N6Click);
    connect(ui->N1, &QAction::triggered, this, &TmainForm1::N1Click);
    connect(ui->N3, &QAction::triggered, this, &TmainForm1::N3Click);
    connect(ui->N28, &QAction::triggered, this, &TmainForm1::N28Click);
    connect(ui->N43, &QAction::triggered, this, &TmainForm1::N43Click);
    connect(ui->N5, &QAction::triggered, this, &TmainForm1::N5Click);
    connect(ui->N37, &QAction::triggered, this, &TmainForm1::N37Click);
    connect(ui->N22, &QAction::triggered, this, &TmainForm1::N22Click);
    // The signal comes only when the index really changes. Code that wants the current page shown
    // afresh must call its show method itself, as SpeedButtona1Click does.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TmainForm1::pageChanged);

    // clicked, unlike toggled, is not sent by setChecked. readSettings can therefore set both
    // boxes without writing the same values straight back to the settings.
    connect(cukuPage->previewBox(), &QAbstractButton::clicked, this, &TmainForm1::preewCheckBoxClick);
    connect(cukuPage->tableLinesBox(), &QAbstractButton::clicked, this, &TmainForm1::tableCheckBoxClick);
    // The returns page's box runs the same handler, which stores the stock-out page's box.
    connect(deihoPage->tableLinesBox(), &QAbstractButton::clicked, this, &TmainForm1::tableCheckBoxClick);
}

// The server is stopped first, while the members and mainForm1 are still in place for a request in
// progress.
TmainForm1::~TmainForm1()
{
    FormDestroy();
    if (mainForm1 == this)
        mainForm1 = nullptr;
}

// Second stage of the start, run once after the constructor. False means that the login did not
// succeed; the tray icon is then not shown and the server not started.
bool TmainForm1::FormCreate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    // A starting value, which stands until readSettings puts the configured backup directory in
    // its place.
    Fdatdir = ProgramDir;
    readSettings();
    // With the tab bar hidden, the tool bar buttons switch the pages.
    ui->PageControl1->tabBar()->hide();
    ui->PageControl1->setCurrentIndex(0);
    setDateFormats();

    // The test controls show only while a debugger is attached to the process.
    const bool developer = devmode::debuggerAttached();
    ui->CheckBox2->setVisible(developer);
    ui->N20->menuAction()->setVisible(developer);

    if (!loginUser())
        return false;

    cukuPage->clearNoteNumber();
    ui->loginTimeLabel->setText(QStringLiteral("登录时间：") + sysclock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // Called directly, since setCurrentIndex(0) above sends no signal when page 0 is already
    // current. It needs Fyimaodate, so it has to come after readSettings.
    fillHomeLists();
    setWindowTitle(Fcaption + QStringLiteral("2013-V1.379") + QStringLiteral("------管理员：") + LoginDisplayName);
    FHTMLDir = ProgramDir + QStringLiteral("qmROOT");
    if (trayAvailable())
        TrayIcon1->show();
    // A server that cannot start is reported in a box but does not end the program: the result is
    // still true.
    switchServerOn();
    return true;
}

void TmainForm1::FormDestroy()
{
    if (server1)
        server1->stop();
}

// Only stores the values. switchServerOn reads them once, so a new binding has to be set before
// FormCreate.
void TmainForm1::setServerBinding(const QString& address, int port)
{
    FserverAddress = address;
    FserverPort = port;
}

bool TmainForm1::trayAvailable() const
{
    // An override, when set, wins over the system's answer, even when it says that there is no
    // notification area.
    return FtrayOverride ? *FtrayOverride : QSystemTrayIcon::isSystemTrayAvailable();
}

// All values are read in one settings::update call. Those the pages know by pointer, such as
// Fcusutext, reach them without a further call.
void TmainForm1::readSettings()
{
    settings::update(this, [this](TMyIniFile& ini) {
        cukuPage->tableLinesBox()->setChecked(settings::readXingtol(ini));
        Fcusutext = settings::readCusutext(ini);
        Fdeisutext = settings::readDeisutext(ini);
        Fyutext = settings::readYutext(ini);
        Fyimaodate = settings::readYimaodate(ini);
        Fcaption = settings::readWintext(ini);
        cukuPage->previewBox()->setChecked(settings::readCupreewCheck(ini));
        Fdatdir = settings::readDatbakRoot(ini);
    });
}

// Sets two separate groups of formats: the program's own and the user's locale. Both take the
// stored date format as short date, so that dates shown as text agree with dates kept as text.
void TmainForm1::setDateFormats()
{
    auto& p = dateformats::process();
    p.dateSeparator = QLatin1Char('-');
    p.timeSeparator = QLatin1Char(':');
    p.shortDateFormat = dateformats::kStoredDateFormat;
    p.longDateFormat = dateformats::kStoredDateFormat;
    p.longTimeFormat = QStringLiteral("hh:mm:ss");
    p.timeAMString.clear();
    p.timePMString.clear();

    auto& u = dateformats::userLocale();
    u.shortDate = dateformats::kStoredDateFormat;
    u.time = QStringLiteral("HH:mm:ss");
    // Quoted parts are literal text: 7 May 2013 is written 2013年05月07日.
    u.longDate = QStringLiteral("yyyy'年'MM'月'dd'日'");
    // Comes last, so that whoever reacts to the broadcast finds the complete set of formats.
    dateformats::broadcastSettingsChange();
}

// One attempt, with no loop: a cancelled dialog, an empty or unknown name, a wrong password or a
// database error returns false. The Login members are set only once the password has matched, so a
// failed login leaves them untouched.
bool TmainForm1::loginUser()
{
    QString remembered;
    settings::update(this, [&](TMyIniFile& ini) { remembered = settings::readUseName(ini); });

    TinputpassForm2 dlg;
    try {
        const ResultSet users = DataModule1->query(QStringLiteral("select * from wordpass"));
        for (int r = 0; r < users.rowCount(); ++r)
            dlg.userBox()->addItem(users.value(r, QStringLiteral("NAME")).toString());
    } catch (const DbError& e) {
        // Without the users nobody can log in; the program ends.
        ui::error(this, e.message());
        return false;
    }
    // MatchFixedString alone ignores case; the second flag makes the match exact. A remembered
    // name that is no longer in the table gives -1, which leaves no user selected instead of
    // quietly offering another one.
    if (!remembered.isEmpty())
        dlg.userBox()->setCurrentIndex(dlg.userBox()->findText(remembered, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    else
        dlg.userBox()->setCurrentIndex(dlg.userBox()->count() > 0 ? 0 : -1);

    if (ui::exec(&dlg) != QDialog::Accepted)
        return false;
    const QString name = dlg.userBox()->currentText();
    const QString typed = dlg.password();
    if (name.isEmpty())
        return false;

    ResultSet user;
    try {
        user = DataModule1->query(QStringLiteral("select * from WORDPASS where NAME = ?"), {name});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return false;
    }
    if (user.isEmpty())
        return false;

    const QString stored = user.field(QStringLiteral("MIMA")).toString();
    const qint64 jiexian = user.field(QStringLiteral("jiexian")).toLongLong();
    bool oldPlain = false;
    if (!TDataModule1::passwordMatches(stored, typed, &oldPlain)) {
        ui::info(this, QStringLiteral("密码不对，您不能操作！"));
        return false;
    }
    // When passwordMatches has set oldPlain, the password is stored again through Savepasss, with
    // the rights and code just read. It is done here because this is where the typed text is known
    // to be right.
    if (oldPlain)
        DataModule1->Savepasss(name, typed, QString::number(jiexian),
                               user.field(QStringLiteral("JIANXIAN")).toInt());

    const QString cname = user.field(QStringLiteral("cname")).toString();
    LoginName = name;
    // A cname of "-" counts as blank. For the user "01", both "-" and an empty cname give the
    // display name "01".
    LoginDisplayName = (cname == QLatin1String("-") || cname.isEmpty()) ? name : cname;
    // The column is read as 64 bits, but only the low 32 are kept as rights.
    LoginRights = quint32(jiexian);

    {
        // The dialog's result is not looked at, so the login goes on however it is closed. The
        // block destroys the dialog before the settings are written.
        TsysdatetimeForm1 dateCheck;
        ui::exec(&dateCheck);
    }
    // Written only after a successful login, so a failed try does not change the name offered next
    // time.
    settings::update(this, [&](TMyIniFile& ini) { settings::writeUseName(ini, name); });
    return true;
}

// Starts the server and, on failure, explains why. Nothing is returned; the rest of the program
// works without the server.
void TmainForm1::switchServerOn()
{
    QString why;
    if (server1->start(FserverAddress, FserverPort, &why))
        return;
    QString text;
    // The reason is told apart by English fragments of the error text, ignoring case. "Address
    // already in use" leads to the message about an occupied port; a text with neither fragment,
    // or an empty one, gets the general wording that names both causes.
    if (why.contains(QLatin1String("already in use"), Qt::CaseInsensitive))
        text = QStringLiteral("网页服务器不能启动：端口 %1 已被其他程序占用。").arg(FserverPort);
    else if (why.contains(QLatin1String("permission denied"), Qt::CaseInsensitive))
        text = QStringLiteral("网页服务器不能启动：没有使用端口 %1 的权限。").arg(FserverPort);
    else
        text = QStringLiteral("网页服务器不能启动，端口 %1 已被占用或没有使用权限。").arg(FserverPort);
    if (!why.isEmpty())
        text += QStringLiteral("\n（") + why + QStringLiteral("）");
    ui::message(this, QMessageBox::Critical, ui::kErrorTitle, text, QMessageBox::Ok);
}

// ---- pages and tool bar ---------------------------------------------------------------------

void TmainForm1::pageChanged(int index)
{
    // The index is the position of the tab, not the number in the sheet's name: 1 is TabSheet3 and
    // 2 is TabSheet4. The tool bar buttons and the Panel7 test use the same positions.
    switch (index) {
    case 0:
        TabSheet1Show();
        break;
    case 1:
        TabSheet3Show();
        break;
    case 2:
        TabSheet4Show();
        break;
    default:
        break;
    }
}

void TmainForm1::TabSheet1Show()
{
    // The re-sort works on the vaccine selected in the stock-out page's tree, so its button is off
    // on the home page.
    ui->NewSpeedButton6->setEnabled(false);
    fillHomeLists();
}

void TmainForm1::fillHomeLists()
{
    // A failed read is reported here because FormCreate calls this method with no handler of its
    // own.
    try {
        FhomeLists.refresh(ui->sudixingListView2, ui->caosiListView1, sysclock::today(), Fyimaodate);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TmainForm1::TabSheet3Show() { cukuPage->TabSheet3Show(); }

void TmainForm1::TabSheet4Show() { deihoPage->TabSheet4Show(); }

// Common frame of the tool bar buttons. The re-sort button is switched off before run(), so a page
// that run() shows can switch it on again. Panel7 is set after run(), also when it failed, because
// only then is the final page known; it belongs to page 1.
void TmainForm1::toolBarCommand(const std::function<void()>& run)
{
    ui->NewSpeedButton6->setEnabled(false);
    try {
        run();
    } catch (const std::exception& e) {
        ui::error(this, QString::fromUtf8(e.what()));
    }
    ui->Panel7->setVisible(ui->PageControl1->currentIndex() == 1);
}

void TmainForm1::SpeedButtona1Click()
{
    toolBarCommand([this] {
        // Already on the home page no page change shows it again.
        if (ui->PageControl1->currentIndex() == 0)
            TabSheet1Show();
        else
            ui->PageControl1->setCurrentIndex(0);
    });
}

void TmainForm1::SpeedButtona2Click()
{
    toolBarCommand([this] {
        // The right is tested here since toolBarCommand, unlike menuCommand, does not know about
        // rights. The menu item N38 asks for the same one.
        if (!stockviews::hasRight(this, rights::kStockIn))
            return;
        openStockIn();
    });
}

void TmainForm1::SpeedButtona5Click()
{
    toolBarCommand([this] { ui->PageControl1->setCurrentIndex(1); });
}

void TmainForm1::SpeedButtona7Click()
{
    toolBarCommand([this] { ui->PageControl1->setCurrentIndex(2); });
}

void TmainForm1::SpeedButtona4Click()
{
    toolBarCommand([this] {
        hideToTray();
        // Needed after every hide: with the old caption, the next menu click would hide the window
        // again and a double-click would not restore it.
        N44->setText(kShowWindow);
        showBalloon();
    });
}

// Re-sorts the selected vaccine's journal rows of the current year. Without a selection nothing
// happens.
void TmainForm1::NewSpeedButton6Click()
{
    QTreeWidgetItem* node = cukuPage->selectedVaccineNode();
    if (!node)
        return;
    QString why;
    if (journalresort::resortYear(node->text(0), sysclock::today().year(), &why)) {
        // The re-sort has given the rows new IDs, so the list is loaded again as if the vaccine
        // had been clicked.
        cukuPage->yicuTreeView1Click();
        return;
    }
    // Both parts of the explanation are optional. If no words are found and why is "database is
    // locked", the text ends in 记录没有改动（database is locked）。 If why is empty as well, only the
    // plain sentence remains.
    const QString words = failurewords::words(failurewords::kindOf(why));
    ui::message(this, QMessageBox::Critical, ui::kErrorTitle,
                QStringLiteral("整理时间没有完成，记录没有改动") + (words.isEmpty() ? QString() : QStringLiteral("：") + words)
                    + (why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）")) + QStringLiteral("。"),
                QMessageBox::Ok);
}

// ---- main menu ------------------------------------------------------------------------------

void TmainForm1::logMenuCommand(const QString& caption, bool quiet)
{
    try {
        // Makes the log entry for one command. A failure here never reaches the caller; quiet only
        // decides whether it goes to the error log or into a box.
        DataModule1->jiluzhozorizi(kMenuModule, caption);
    } catch (const DbError& e) {
        if (quiet)
            DataModule1->WriteErrorLog(QStringLiteral("jiluzhozorizi: ") + e.message());
        else
            ui::error(this, e.message());
    }
}

// Common frame of the menu commands: test the right, run, then log. A right of 0 means that none
// is needed. A refused command returns before anything is logged, whereas one that failed while
// running is still logged.
void TmainForm1::menuCommand(QAction* item, quint32 right, bool logged, const std::function<void()>& run,
                             bool refuseSilently)
{
    // refuseSilently selects holdsRight, which gets no window to show a refusal on; hasRight is
    // given this window.
    if (right != 0 && !(refuseSilently ? stockviews::holdsRight(right) : stockviews::hasRight(this, right)))
        return;
    // One box for one command: after a failure that run() has told, a failing log entry only
    // goes to the error log.
    const int failuresBefore = ui::failuresShown();
    try {
        run();
    } catch (const std::exception& e) {
        // A window that cannot read what it shows does not open.
        ui::error(this, QString::fromUtf8(e.what()));
    }
    // A changed count means that run() has already shown a failure. With 3 before and 4 after,
    // quiet is true and a failing log entry opens no second box.
    if (logged)
        logMenuCommand(item->text(), ui::failuresShown() != failuresBefore);
}

void TmainForm1::X1Click() { close(); }

void TmainForm1::openStockIn()
{
    // Callers test the stock-in right first; this method does not. Both the tool bar and the menu
    // come here.
    TrihoForm1 w(this);
    ui::exec(&w);
}

void TmainForm1::N38Click()
{
    menuCommand(ui->N38, rights::kStockIn, false, [this] { openStockIn(); });
}

void TmainForm1::N52Click()
{
    menuCommand(ui->N52, 0, false, [this] { TsanyuoutkauForm1::showKept(this); });
}

void TmainForm1::N11Click()
{
    menuCommand(ui->N11, rights::kPrintNotes, true, [this] {
        // The window is created inside run(), so an exception thrown while it is being built is
        // caught by menuCommand and the window does not open.
        TyimaoyaoForm1 w(this);
        ui::exec(&w);
    });
}

void TmainForm1::N9Click()
{
    menuCommand(ui->N9, 0, true, [this] {
        TjinduForm2 f(this, Fcaption);
        ui::exec(&f);
    });
}

void TmainForm1::N7Click()
{
    menuCommand(ui->N7, 0, true, [this] {
        TfanxingForm2 f(this);
        ui::exec(&f);
    });
}

void TmainForm1::EXEC1Click()
{
    menuCommand(ui->EXEC1, 0, false, [this] {
        TSanfeiYimaoForm1 f(this);
        ui::exec(&f);
    });
}

void TmainForm1::N6Click()
{
    menuCommand(ui->N6, 0, false, [this] {
        TnianduForm1 f(this);
        ui::exec(&f);
    });
}

void TmainForm1::N1Click()
{
    menuCommand(ui->N1, rights::kSetSystem, true, [this] { TsetForm2::showOn(this, TsetForm2::GeneralPage); });
}

void TmainForm1::N3Click()
{
    menuCommand(ui->N3, 0, false, [this] {
        TstyForm1 f(this);
        ui::exec(&f);
    });
}

void TmainForm1::N28Click()
{
    // Logged once a file is chosen, before the copy.
    menuCommand(ui->N28, rights::kSetSystem, false, [this] { backupDatabase(); });
}

void TmainForm1::N43Click()
{
    menuCommand(ui->N43, rights::kSetSystem, false, [this] {
        TrendataForm1 f(Fdatdir, this);
        // Fdatdir is the configured backup directory, the same one that backupDatabase offers for
        // saving. The final true on the next line is refuseSilently.
        ui::exec(&f);
    }, true);
}

// Copies the whole database to a file the user picks. An empty name means that the dialog was
// cancelled, and nothing is logged then.
void TmainForm1::backupDatabase()
{
    QString file = ui::saveFileName(this, QString(), Fdatdir);
    if (file.isEmpty())
        return;
    // "stock" becomes "stock.bak", while "stock.db" stays as it is. The suffix has to be added
    // before the next test, so that the name compared with the working files is the one really
    // written.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".bak");
    if (backup::isWorkingFile(file)) {
        ui::info(this, QStringLiteral("不能备份到正在使用的数据库文件上，请另选一个文件！"));
        return;
    }
    // The backup's own result is the one box of this command.
    logMenuCommand(ui->N28->text(), true);

    // The two headings of the home page's lists serve as progress labels during the copy. Their
    // texts are kept here and put back afterwards.
    QLabel* title = ui->sudixingLabel;
    QLabel* detail = ui->caosiLabel;
    const QString titleText = title->text();
    const QString detailText = detail->text();
    backup::FullBackupHooks hooks;
    hooks.labels = [title, detail](const QString& a, const QString& b) {
        title->setText(a);
        detail->setText(b);
    };
    // The window repaints, but takes no commands until the copy ends.
    hooks.processEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // Leaving out user input does not stop timers, so Timer1 goes on firing while events are
    // processed. This flag makes autoBackup return at once.
    FbackupBusy = true;
    QString why;
    bool ok = true;
    try {
        backup::fullBackup(*batDataBase, file, hooks);
    } catch (const backup::BackupError& e) {
        ok = false;  // logged
        why = e.message();
    }
    // Reached after success and after a BackupError alike, since the catch above does not return.
    // The flag and the headings are thus restored before the result is shown.
    FbackupBusy = false;
    title->setText(titleText);
    detail->setText(detailText);
    if (ok)
        ui::info(this, QStringLiteral("文件备份成功！备份位置：") + file);
    else
        ui::failed(this, QStringLiteral("文件备份失败（备份位置：%1）").arg(file), why);
}

void TmainForm1::N5Click()
{
    // Opens the same settings dialog as N1Click, on another page.
    menuCommand(ui->N5, rights::kSetSystem, true, [this] { TsetForm2::showOn(this, TsetForm2::ContactsPage); });
}

void TmainForm1::N37Click()
{
    menuCommand(ui->N37, 0, true, [this] { changePassword(); });
}

void TmainForm1::N22Click()
{
    menuCommand(ui->N22, 0, false, [this] {
        TfindIDForm1 f(this);
        ui::exec(&f);
    });
}

// Asks for the name and both passwords, checks the old one against the stored value and then saves
// the new one. Each failed check ends the command with its own message and leaves the table
// unchanged.
void TmainForm1::changePassword()
{
    QString name, oldPass, newPass;
    {
        TremimaForm1 f(this);
        // Only a preset. The name is read back from the dialog, and the lookup, the old-password
        // check and the saving all use that name.
        f.setUserName(LoginName);
        if (ui::exec(&f) != QDialog::Accepted)
            return;
        name = f.userName();
        oldPass = f.oldPassword();
        newPass = f.newPassword();
    }
    ResultSet user;
    try {
        user = DataModule1->query(QStringLiteral("select * from WORDPASS where NAME = ?"), {name});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (user.isEmpty()) {
        ui::info(this, QStringLiteral("用户名没找到，请重新输入！"));
        return;
    }
    // The oldPlain argument is left out, since the stored password is about to be replaced in any
    // case.
    if (!TDataModule1::passwordMatches(user.field(QStringLiteral("MIMA")).toString(), oldPass)) {
        ui::info(this, QStringLiteral("旧密码错误！请重新输入！"));
        return;
    }
    // The user's own rights and code stay as they are.
    const bool stored = DataModule1->Savepasss(name, newPass,
                                               QString::number(user.field(QStringLiteral("jiexian")).toLongLong()),
                                               user.field(QStringLiteral("JIANXIAN")).toInt());
    if (stored)
        ui::info(this, QStringLiteral("密码修改成功！请记好您的新密码！"));
    else
        ui::failed(this, QStringLiteral("密码修改失败"), DataModule1->firstFailure());
}

// ---- notification area, timer, closing ------------------------------------------------------

void TmainForm1::hideToTray()
{
    // Without a notification area a hidden window could not be got back.
    if (trayAvailable())
        hide();
    else
        showMinimized();
}

void TmainForm1::showBalloon()
{
    // Without a notification area there is no balloon. The last argument is in milliseconds, ten
    // seconds, which Qt treats as a hint.
    if (trayAvailable())
        TrayIcon1->showMessage(QStringLiteral("提示："),
                               QStringLiteral("已最小化到任务栏，你可以用鼠标单击或双击这个小图标已完成更的功能"),
                               QSystemTrayIcon::Information, 10000);
}

void TmainForm1::N44Click()
{
    // The caption given at the start is neither of the two constants. It does not contain
    // kShowWindow, so the first click hides the window.
    if (!N44->text().contains(kShowWindow)) {
        hideToTray();
        N44->setText(kShowWindow);
        showBalloon();
        return;
    }
    // showNormal also ends the maximized state set in FormCreate, so the window comes back in its
    // normal size. It is then moved to the top left corner of its screen's free area, clear of a
    // task bar there.
    showNormal();
    N44->setText(kHideWindow);
    raise();
    activateWindow();
    if (QScreen* s = screen())
        move(s->availableGeometry().topLeft());
}

void TmainForm1::N24Click() { close(); }

void TmainForm1::Timer1Timer() { autoBackup(); }

// True means that the tick ended without an error, not that a copy was made. False stands for a
// skipped tick as well as for a failed one.
bool TmainForm1::autoBackup()
{
    // Ticks while the message is open, or during the full backup, do not stack further checks.
    if (FbackupBusy)
        return false;
    try {
        FautoCopies->tick(Fdatdir);
        return true;
    } catch (const backup::AutoBackupError& e) {
        if (!e.tell)
            return false;  // the same cause as before: told once already
        // Ticks go on while the modal message is open. The flag is cleared as soon as it closes,
        // so checks resume with the next tick.
        FbackupBusy = true;
        ui::info(nullptr, backup::autoBackupErrorText(e));
        FbackupBusy = false;
        return false;
    }
}

// ---- printing -------------------------------------------------------------------------------

void TmainForm1::preewCheckBoxClick() { printjob::writePreviewChoice(cukuPage->previewBox()->isChecked()); }

void TmainForm1::tableCheckBoxClick() { printjob::writeTableLinesChoice(cukuPage->tableLinesBox()->isChecked()); }

void TmainForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The working file's check and the copies wait until the window is on the screen.
    if (!e->spontaneous() && !FautoCopies->started())
        QTimer::singleShot(0, this, [this] { FautoCopies->start(Fdatdir); });
}

void TmainForm1::closeEvent(QCloseEvent* e)
{
    // The base class goes first because it settles whether the event is accepted. mainClosed is
    // sent only for a close that really takes place.
    QMainWindow::closeEvent(e);
    if (e->isAccepted())
        emit mainClosed();
}
