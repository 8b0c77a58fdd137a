#pragma once
// The main window: tool bar, the three pages, menus with their rights, status bar,
// notification-area icon, the one-second timer and the HTTP server.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/homeLists.h"
#include "platform/httpServer.h"

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class TcukuPage;
class TdeihoPage;
class TMWPrintObject;
class SqliteDb;
namespace backup {
class AutoCopies;
}

namespace Ui {
class TmainForm1;
}

class TmainForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TmainForm1(QWidget* parent = nullptr);
    ~TmainForm1() override;  // runs FormDestroy

    // Settings, login, caption and server; false when the login failed or was cancelled,
    // and the program then ends.
    bool FormCreate();
    // Switches the HTTP server off.
    void FormDestroy();

    // Where server1 listens; port 0 takes any free port (tests).
    void setServerBinding(const QString& address, int port);
    // Whether a notification area exists; tests may decide.
    void setTrayAvailable(std::optional<bool> available) { FtrayOverride = available; }
    bool trayAvailable() const;

    // ---- fields other windows read -----------------------------------------------------
    QString Fcaption;    // first part of the caption (netse/wintext)
    QString Fcusutext;   // title of the printed out-bound note
    QString Fdeisutext;  // title of the printed return note
    QString Fyutext;     // own unit's name on the transport record
    int Fyimaodate = 30; // days before expiry for warnings
    homelists::Filled FhomeLists;
    QString Fdatdir;     // backup root, always ending in "/"
    QString FHTMLDir;    // web root, without a trailing "/"
    // Bottom of the printed area in inches from the top edge; each print command sets it.
    double BottomMargin = 10.5;

    // All addresses, port 80; every request goes to fweb::server1CommandGet on its connection thread.
    std::unique_ptr<httpserver::HttpServer> server1;
    // The full backup's connection; stays open on the last backup file.
    std::unique_ptr<SqliteDb> batDataBase;
    // The automatic copies, made off the window thread; they start once the window is shown.
    backup::AutoCopies& autoCopies() { return *FautoCopies; }

signals:
    // The window was closed: the program ends.
    void mainClosed();

public slots:
    // Tool bar.
    void SpeedButtona1Click();
    void SpeedButtona2Click();
    void SpeedButtona5Click();
    void SpeedButtona7Click();
    void SpeedButtona4Click();
    void NewSpeedButton6Click();  // "整理时间": the chosen vaccine's rows of this year in date order
    // Main menu.
    void X1Click();
    void N38Click();
    void N52Click();
    void N11Click();
    void N9Click();
    void N7Click();
    void EXEC1Click();
    void N6Click();
    void N1Click();
    void N3Click();
    void N28Click();
    void N43Click();
    void N5Click();
    void N37Click();
    void N22Click();
    // Notification area.
    void N44Click();
    void N24Click();
    void Timer1Timer();
    // The two stored print choices of the stock-out page, which prints its notes itself.
    void preewCheckBoxClick();
    void tableCheckBoxClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void readSettings();
    void setDateFormats();
    bool loginUser();
    void changePassword();
    void switchServerOn();

    void TabSheet1Show();
    // The home page's low-stock and expiry lists.
    void fillHomeLists();
    void TabSheet3Show();
    void TabSheet4Show();
    void pageChanged(int index);

    // The automatic backup check of every tick.
    bool autoBackup();
    // The full backup into a file the operator names.
    void backupDatabase();

    // Runs a menu command: the right first, then the command, then the operation log.
    void menuCommand(QAction* item, quint32 right, bool logged, const std::function<void()>& run,
                     bool refuseSilently = false);
    // Runs a tool bar command between its common steps.
    void toolBarCommand(const std::function<void()>& run);
    void logMenuCommand(const QString& caption, bool quiet = false);
    // The stock-in workspace, modal, freed when it closes.
    void openStockIn();

    void hideToTray();
    void showBalloon();

    std::unique_ptr<Ui::TmainForm1> ui;
    TcukuPage* cukuPage;    // the stock-out workspace on TabSheet3
    TdeihoPage* deihoPage;  // the returns workspace on TabSheet4
    QSystemTrayIcon* TrayIcon1;
    QMenu* IcoPopupMenu2;
    QAction* N44;
    QAction* N24;
    QTimer* Timer1;
    TMWPrintObject* MWPrintObject1;  // the window's printing
    QList<QLabel*> FstatusPanels;
    QString FserverAddress = QStringLiteral("0.0.0.0");
    int FserverPort = 80;
    std::optional<bool> FtrayOverride;
    bool FbackupBusy = false;  // a backup message is open or the full backup runs
    std::unique_ptr<backup::AutoCopies> FautoCopies;
};

extern TmainForm1* mainForm1;
