#include "app/danrenUnit1.h"

#include "platform/fieldevents.h"

TdanrenForm1::TdanrenForm1(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    fields::fixedDialog(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TdanrenForm1::BitBtn2Click()
{
    reject();
}
