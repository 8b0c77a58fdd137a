#pragma once
// Asks for the note number that another out-bound note is merged into.
#include <QDialog>

#include "ui_danrenUnit1.h"

class TdanrenForm1 : public QDialog, public Ui::TdanrenForm1 {
    Q_OBJECT
public:
    explicit TdanrenForm1(QWidget* parent = nullptr);
    void BitBtn2Click();
};
