/*
 * Carries a user name and two password texts between the form and its caller just as typed;
 * nothing is compared, trimmed or stored here.
 */
#include "app/remimaUnit1.h"

#include <QShowEvent>

#include "common/dialoglook.h"
#include "ui_remimaUnit1.h"

TremimaForm1::TremimaForm1(QWidget* parent) : QDialog(parent), ui(new Ui::TremimaForm1)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 11);
    dialoglook::fixFrame(this);
}

TremimaForm1::~TremimaForm1() = default;

QString TremimaForm1::userName() const
{
    return ui->Edit1->text();
}

void TremimaForm1::setUserName(const QString& name)
{
    ui->Edit1->setText(name);
}

QString TremimaForm1::oldPassword() const
{
    return ui->Edit2->text();
}

QString TremimaForm1::newPassword() const
{
    return ui->Edit3->text();
}

void TremimaForm1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show event comes from the window system, for example on a restore, and must
    // not move the dialog again.
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}
