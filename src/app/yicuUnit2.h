#pragma once
// The stock-out line dialog: batch, quantity, receiving unit and person, kind, date, remark
// and the cash flag of one out-bound line. It reads units and batches; the caller writes.
#include <QDialog>

#include "ui_yicuUnit2.h"

class TyicuForm2 : public QDialog, public Ui::TyicuForm2 {
    Q_OBJECT
public:
    explicit TyicuForm2(QWidget* parent = nullptr);

    bool reok = false;     // true: an existing line is corrected
    int Fricutype = 0;     // 1 switches the stock checks off
    QString Fbijianfa;     // kept for the caller
    int Fmainfei = 0;      // non-zero for a charged vaccine: the cash box is live
    QString Fyibinho;      // batch the caller proposes

    // Event handlers, public so that a caller or a test may run them as the form does.
    void FormShow();
    void Edit1Exit();
    void ComboBox3Click();
    void ComboBox3Exit();
    void Edit2Change();
    void Edit2Exit();
    void Edit4Exit();
    void Edit13Exit();
    void Edit15Exit();
    void CheckBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    // Rest, prices and expiry of the batch shown; the quantity only when the batch changed.
    void fillBatch(bool pickedFromList);
    void cashRule();
    int readPersonCashFlag(const QString& person);
    void updateAmount();
    // The quantity as a whole number; false when the text is none.
    bool quantity(int* q) const;
    // Refuses the line when it cannot be issued; shows why and puts the focus there.
    bool lineAcceptable();
    void refuse(const QString& text, QWidget* focus);

    int zu = 0;
    int zu1 = 0;
    int zongsu = 0;
    QString FfilledBatch;      // batch of the last fill
    bool FbatchFilled = false;  // the batch rest is known
    bool FrefusedNow = false;   // the last check sent the focus back
};
