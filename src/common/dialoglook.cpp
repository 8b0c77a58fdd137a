#include "common/dialoglook.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

namespace dialoglook {

void setPixelFont(QWidget* w, const QString& family, int pixelSize)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    w->setFont(f);
    // Under a style sheet (a control's own, or a skin's for the whole program) a control does
    // not take its window's font, so each control present gets it itself; popups and controls
    // with a font of their own keep theirs.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isWindow() && !c->testAttribute(Qt::WA_SetFont))
            c->setFont(f);
    }
}

void fixFrame(QWidget* w)
{
    w->adjustSize();
    w->setFixedSize(w->size());
    w->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
}

void centreOnScreen(QWidget* w)
{
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect r = w->frameGeometry();
    r.moveCenter(s->availableGeometry().center());
    w->move(r.topLeft());
}

}  // namespace dialoglook

TPictureDialog::TPictureDialog(QWidget* parent) : QDialog(parent) {}

void TPictureDialog::setPicture(const QPixmap& p)
{
    picture_ = p;
    update();
}

void TPictureDialog::paintEvent(QPaintEvent* e)
{
    if (!picture_.isNull()) {
        QPainter p(this);
        p.drawPixmap(rect(), picture_);
    }
    QDialog::paintEvent(e);
}

void TPictureDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}
