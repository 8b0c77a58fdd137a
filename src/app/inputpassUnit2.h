#pragma once
// The login dialog: a user picked from the list and the password typed.
#include <memory>

#include "common/dialoglook.h"

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;

namespace Ui {
class TinputpassForm2;
}

class TinputpassForm2 : public TPictureDialog {
    Q_OBJECT
public:
    explicit TinputpassForm2(QWidget* parent = nullptr);
    ~TinputpassForm2() override;

    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QLabel* Label3;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    std::unique_ptr<Ui::TinputpassForm2> ui;
};
