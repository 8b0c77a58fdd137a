/*
 * Wraps one edit box in a dialog: BitBtn1 accepts and BitBtn2 rejects, but text() returns the
 * box's content after either, so the caller has to look at the dialog's result first.
 */
#include "app/InputnnUnit1.h"
#include "ui_InputnnUnit1.h"

#include "platform/fieldevents.h"

TInputnnForm1::TInputnnForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TInputnnForm1>())
{
    ui->setupUi(this);
    fields::fixedDialog(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TInputnnForm1::~TInputnnForm1() = default;

QString TInputnnForm1::text() const
{
    return ui->Edit1->text();
}

void TInputnnForm1::setText(const QString& text)
{
    ui->Edit1->setText(text);
}

void TInputnnForm1::BitBtn2Click()
{
    reject();
}
