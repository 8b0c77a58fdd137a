#include "app/ztypeaddUnit1.h"

#include "platform/fieldevents.h"

TztypeaddForm1::TztypeaddForm1(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    fields::fixedDialog(this);
    // Edit4KeyPress: the reminder quantity and the prices take digits and a point only.
    for (QLineEdit* e : {Edit4, Edit6, Edit7, Edit8, Edit9})
        fields::numberKeys(e);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TztypeaddForm1::BitBtn2Click()
{
    reject();
}
