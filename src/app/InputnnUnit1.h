#pragma once
// A one-line text input; the caller presets the text and reads it after OK.
#include <QDialog>

#include "ui_InputnnUnit1.h"

class TInputnnForm1 : public QDialog, public Ui::TInputnnForm1 {
    Q_OBJECT
public:
    explicit TInputnnForm1(QWidget* parent = nullptr);

    void BitBtn2Click();
};
