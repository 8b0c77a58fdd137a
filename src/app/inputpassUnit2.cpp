/*
 * Builds the login dialog over a background picture and hands the user list and typed password to
 * the caller, which has to do the checking.
 */
#include "app/inputpassUnit2.h"

#include <QPixmap>
#include <QStyle>

#include "app/appinit.h"
#include "ui_inputpassUnit2.h"

TinputpassForm2::TinputpassForm2(QWidget* parent) : TPictureDialog(parent), ui(new Ui::TinputpassForm2)
{
    ui->setupUi(this);

    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 16);
    // Stands before the QPixmap below, because a ":/" path resolves only once its resource is
    // registered.
    appinit::loadWindowResources();
    setPicture(QPixmap(QStringLiteral(":/app/images/dialog_back.jpg")));
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    dialoglook::fixFrame(this);
}

TinputpassForm2::~TinputpassForm2() = default;

QComboBox* TinputpassForm2::userBox() const
{
    return ui->ComboBox1;
}

QString TinputpassForm2::password() const
{
    return ui->Edit1->text();
}
