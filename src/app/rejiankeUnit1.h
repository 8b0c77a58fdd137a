#pragma once
// Asks for one price; the caller sets the caption and the price and reads it after OK.
#include <QDialog>

#include "ui_rejiankeUnit1.h"

class TjiankeForm1 : public QDialog, public Ui::TjiankeForm1 {
    Q_OBJECT
public:
    explicit TjiankeForm1(QWidget* parent = nullptr);
};
