#pragma once
// The login dialog: a user picked from the list and the password typed.
#include <memory>

#include <QString>

#include "common/dialoglook.h"

class QComboBox;

namespace Ui {
class TinputpassForm2;
}

class TinputpassForm2 : public TPictureDialog {
    Q_OBJECT
public:
    explicit TinputpassForm2(QWidget* parent = nullptr);
    ~TinputpassForm2() override;

    // The user list: the caller fills and preselects it, and reads the user picked.
    QComboBox* userBox() const;
    QString password() const;

private:
    std::unique_ptr<Ui::TinputpassForm2> ui;
};
