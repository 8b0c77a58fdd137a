#pragma once
// Adds or edits one category or vaccine type; the caller presets the boxes and writes the database.
#include <QDialog>

#include "ui_ztypeaddUnit1.h"

class TztypeaddForm1 : public QDialog, public Ui::TztypeaddForm1 {
    Q_OBJECT
public:
    explicit TztypeaddForm1(QWidget* parent = nullptr);

    void BitBtn2Click();
};
