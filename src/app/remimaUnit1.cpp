#include "app/remimaUnit1.h"

#include <QShowEvent>

#include "common/dialoglook.h"
#include "ui_remimaUnit1.h"

TremimaForm1::TremimaForm1(QWidget* parent) : QDialog(parent), ui(new Ui::TremimaForm1)
{
    ui->setupUi(this);
    Edit1 = ui->Edit1;
    Edit2 = ui->Edit2;
    Edit3 = ui->Edit3;
    BitBtn1 = ui->BitBtn1;
    BitBtn2 = ui->BitBtn2;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 11);
    dialoglook::fixFrame(this);
}

TremimaForm1::~TremimaForm1() = default;

void TremimaForm1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}
