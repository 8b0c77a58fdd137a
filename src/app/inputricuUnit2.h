#pragma once
// The stock-in and row edit dialog: every field of one movement and its batch. Its callers
// preset the boxes, show it, and after yesOK read the boxes back and write the database.
#include <QDialog>

#include "ui_inputricuUnit2.h"

class TinputcicuForm2 : public QDialog, public Ui::TinputcicuForm2 {
    Q_OBJECT
public:
    explicit TinputcicuForm2(QWidget* parent = nullptr);

    bool yesOK = false;  // set by the OK button; callers test this, not the modal result
    bool re = false;     // edit mode, set by the edit callers
    qint32 rcu = 0;
    qint32 rcu1 = 0;     // the hidden remaining-quantity box when shown

    // The nine movement-type words of the out-bound edit mode, in type order.
    static QStringList outboundTypeWords();

    void FormShow();
    void CheckBox1Click();
    // The focus reached the OK button: a missing delivering unit or person sends it back.
    void BitBtn1Enter();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    // False (and the focus on the box) when the delivering unit or person is blank.
    bool deliveryFilled();
    // False when a box the caller reads back as a number holds none; says which.
    bool numbersAcceptable();
    void refuse(const QString& text, QWidget* focus);
};
