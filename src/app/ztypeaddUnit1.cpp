#include "app/ztypeaddUnit1.h"
#include "ui_ztypeaddUnit1.h"

#include "platform/fieldevents.h"

TztypeaddForm1::TztypeaddForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TztypeaddForm1>())
{
    ui->setupUi(this);
    fields::fixedDialog(this);
    // Edit4KeyPress: the reminder quantity and the prices take digits and a point only.
    for (QLineEdit* e : {ui->Edit4, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9})
        fields::numberKeys(e);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TztypeaddForm1::~TztypeaddForm1() = default;

QLineEdit* TztypeaddForm1::box(Field f) const
{
    QLineEdit* const boxes[] = {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5,
                                ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9};
    return boxes[f - Cname];
}

QLabel* TztypeaddForm1::label(Field f) const
{
    QLabel* const labels[] = {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5,
                              ui->Label6, ui->Label7, ui->Label8, ui->Label9};
    return labels[f - Cname];
}

QString TztypeaddForm1::text(Field f) const
{
    return box(f)->text();
}

void TztypeaddForm1::setText(Field f, const QString& text)
{
    box(f)->setText(text);
}

QString TztypeaddForm1::caption(Field f) const
{
    return label(f)->text();
}

void TztypeaddForm1::setCaption(Field f, const QString& text)
{
    label(f)->setText(text);
}

void TztypeaddForm1::setAcceptText(const QString& text)
{
    ui->BitBtn1->setText(text);
}

void TztypeaddForm1::BitBtn2Click()
{
    reject();
}
