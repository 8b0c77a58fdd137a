#pragma once
// Small things the dialogs of the login share: fixed frame centred on the screen, a font
// given in pixels, and a picture drawn behind the controls.
#include <QDialog>
#include <QPixmap>
#include <QString>

class QWidget;

namespace dialoglook {

// The font of the window and of the controls it holds now, in pixels (the family goes through
// the application's substitutions). Call it after the form is set up and before giving single
// controls fonts of their own.
void setPixelFont(QWidget* w, const QString& family, int pixelSize);
// A frame that cannot be resized, at the size the layout asks for.
void fixFrame(QWidget* w);
// Moves the window to the centre of its screen.
void centreOnScreen(QWidget* w);

}  // namespace dialoglook

// A dialog that paints a picture over its whole client area, centred on the screen when shown.
class TPictureDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPictureDialog(QWidget* parent = nullptr);
    void setPicture(const QPixmap& p);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QPixmap picture_;
};
