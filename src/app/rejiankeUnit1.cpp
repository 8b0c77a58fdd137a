/*
 * Passes one price in and out as plain text: the two buttons only end the dialog as accepted or
 * rejected, and the caller must parse what price returns, as TrihoForm1 does with readDecimal.
 */
#include "app/rejiankeUnit1.h"
#include "ui_rejiankeUnit1.h"

#include "platform/fieldevents.h"

TjiankeForm1::TjiankeForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TjiankeForm1>())
{
    ui->setupUi(this);
    QFont f = font();
    f.setPointSizeF(10.5);
    setFont(f);
    fields::fixedDialog(this);
    fields::numberKeys(ui->Edit1);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TjiankeForm1::~TjiankeForm1() = default;

QString TjiankeForm1::price() const
{
    return ui->Edit1->text();
}

void TjiankeForm1::setPrice(const QString& text)
{
    ui->Edit1->setText(text);
}
