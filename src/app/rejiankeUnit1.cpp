#include "app/rejiankeUnit1.h"

#include "platform/fieldevents.h"

TjiankeForm1::TjiankeForm1(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    QFont f = font();
    f.setPointSizeF(10.5);
    setFont(f);
    fields::fixedDialog(this);
    fields::numberKeys(Edit1);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}
