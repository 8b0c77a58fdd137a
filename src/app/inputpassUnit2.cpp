#include "app/inputpassUnit2.h"

#include <QPixmap>
#include <QStyle>

#include "app/appinit.h"
#include "ui_inputpassUnit2.h"

TinputpassForm2::TinputpassForm2(QWidget* parent) : TPictureDialog(parent), ui(new Ui::TinputpassForm2)
{
    ui->setupUi(this);
    ComboBox1 = ui->ComboBox1;
    Edit1 = ui->Edit1;
    Label3 = ui->Label3;
    BitBtn1 = ui->BitBtn1;
    BitBtn2 = ui->BitBtn2;

    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 16);
    appinit::loadWindowResources();
    setPicture(QPixmap(QStringLiteral(":/app/images/dialog_back.jpg")));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    dialoglook::fixFrame(this);
}

TinputpassForm2::~TinputpassForm2() = default;
