#include "app/InputnnUnit1.h"

#include "platform/fieldevents.h"

TInputnnForm1::TInputnnForm1(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    fields::fixedDialog(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TInputnnForm1::BitBtn2Click()
{
    reject();
}
