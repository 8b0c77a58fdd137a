#pragma once
// The window "设置系统": general settings of the settings file, the users with their passwords
// and rights, the units and persons of danweiname, and the operation log.
// Users, contacts and log changes go to the database at once; the general settings wait for "保存返回".
#include <memory>

#include <QDialog>
#include <QString>
#include <QVector>
#include <functional>

class TMyIniFile;
namespace dbgrid {
class DbGrid;
}

namespace Ui {
class TsetForm2;
}

class TsetForm2 : public QDialog {
    Q_OBJECT
public:
    // The pages of PageControl1.
    enum Page { GeneralPage = 0, UsersPage = 1, ContactsPage = 2, LogPage = 3 };

    explicit TsetForm2(QWidget* parent = nullptr);
    ~TsetForm2() override;

    // Creates the window, shows it modally on a page and frees it; returns the dialog's result.
    static int showOn(QWidget* parent, int page);

    // The bitwise OR of the values of the checked rights.
    quint32 rightsMask() const;
    // Login name of the user loaded into the boxes (empty when none).
    QString chosenUser() const { return FuserName; }

    void FormCreate();
    void FormShow();
    void BitBtn1Click();   // "保存返回"
    void BitBtn2Click();   // "取消"
    void NewSpeedButton2Click();  // "浏览..."
    void PasDBGrid4CellClick();
    void FlatButton8Click();   // "增加" of a user
    void FlatButton10Click();  // "修改" of a user
    void FlatButton9Click();   // "删除" of a user
    void TabSheet3Show();
    void SpeedButton2Click();  // "添加" of a contact
    void SpeedButton5Click();  // "修改" of a contact
    void SpeedButton3Click();  // "删除" of a contact
    void SpeedButton4Click();  // "复制": order of the units into the journal
    void TabSheet4Show();
    void DBGridEh2CellClick();
    void NewSpeedButton1Click();  // "删除" of a log row

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pageShown(int index);
    // Shows the whole result of sql; false after a reported failure.
    bool fillGrid(dbgrid::DbGrid* grid, const QString& sql);
    void openUsers();
    void openContacts(const QVariant& keepId = {});
    void openLog();
    // Runs f on the settings file and frees it (which writes it); false after a reported failure.
    bool withSettings(const std::function<void(TMyIniFile&)>& f);
    void plainMessage(const QString& message);
    // The user code of FlatComboBox1; false when it is no number.
    bool userCode(int* code) const;
    struct UserEntry {
        QString name, pass;  // trimmed
        int code = 0;
    };
    // The login name, password and code of the boxes; false after the empty-entry message.
    bool userBoxes(UserEntry* e);
    // In one transaction: before (false stops without storing), then the user through Savepasss with
    // the display name and mask of the boxes. false after a reported failure.
    bool storeUser(const UserEntry& e, const std::function<bool()>& before, const QString& failText);
    // Stores the contact cell edited in place (developer mode).
    bool storeContactCell(int dataRow, const QString& field, const QVariant& value);

    QString FuserName;   // NAME of the user loaded by PasDBGrid4CellClick
    qint64 FlogId = -1;  // ID of the log row chosen by DBGridEh2CellClick

    std::unique_ptr<Ui::TsetForm2> ui;
};
