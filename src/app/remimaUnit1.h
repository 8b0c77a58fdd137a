#pragma once
// The password change dialog; the caller checks and stores.
#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class TremimaForm1;
}

class TremimaForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TremimaForm1(QWidget* parent = nullptr);
    ~TremimaForm1() override;

    QLineEdit* Edit1;  // user name
    QLineEdit* Edit2;  // old password
    QLineEdit* Edit3;  // new password
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TremimaForm1> ui;
};
