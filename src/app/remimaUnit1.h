/*
 * Declares a form whose accessors read and write its input boxes directly, so the caller must
 * fetch the texts before the dialog object is destroyed.
 */
#pragma once
// The password change dialog; the caller checks and stores.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TremimaForm1;
}

class TremimaForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TremimaForm1(QWidget* parent = nullptr);
    ~TremimaForm1() override;

    QString userName() const;
    void setUserName(const QString& name);
    QString oldPassword() const;
    QString newPassword() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TremimaForm1> ui;
};
