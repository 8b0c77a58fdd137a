/*
 * Shows a small dialog with one text box, whose text target() returns as typed, untrimmed and
 * unchecked; BitBtn1 accepts and BitBtn2 rejects.
 */
#include "app/danrenUnit1.h"
#include "ui_danrenUnit1.h"

#include "platform/fieldevents.h"

TdanrenForm1::TdanrenForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TdanrenForm1>())
{
    ui->setupUi(this);
    fields::fixedDialog(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

// Defaulted here because unique_ptr needs the complete generated form class to delete it.
TdanrenForm1::~TdanrenForm1() = default;

void TdanrenForm1::setPrompt(const QString& text)
{
    ui->Label1->setText(text);
}

QString TdanrenForm1::target() const
{
    return ui->Edit1->text();
}

void TdanrenForm1::setTarget(const QString& text)
{
    ui->Edit1->setText(text);
}

void TdanrenForm1::BitBtn2Click()
{
    reject();
}
