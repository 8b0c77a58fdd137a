#pragma once
// The stock-out line dialog: batch, quantity, receiving unit and person, kind, date, remark
// and the cash flag of one out-bound line. It reads units and batches; the caller writes.
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHash>
#include <QLineEdit>

class QPushButton;

// What every line dialog of the family shares: the public fields, the unit and person lists,
// the remark that follows the cash box, the read-only name box and the cancel button.
class TlineForm : public QDialog {
    Q_OBJECT
public:
    bool reok = false;     // true: an existing line is corrected
    int Fricutype = 0;     // movement type preset by the caller; 1 switches the stock-out checks off
    QString Fbijianfa;     // kept for the caller
    int Fmainfei = 0;      // non-zero for a charged vaccine: the cash box is live
    // What other staged lines already take from each batch; the batch rest offered and checked
    // is the journal's rest less this.
    QHash<QString, qint64> Fstaged;

    // Event handlers, public so that a caller or a test may run them as the form does.
    virtual void FormShow();
    void Edit13Exit();
    void CheckBox1Click();
    void BitBtn2Click();

protected:
    explicit TlineForm(QWidget* parent);

    // The family's controls in one form's layout.
    struct Family {
        QLineEdit* Edit1;            // vaccine name
        QLineEdit* total;            // "总剩余数量："
        QLineEdit* Edit2;            // quantity
        QComboBox* Edit13;           // unit
        QComboBox* Edit15;           // person
        QLineEdit* bazuEdit10;       // remark
        QComboBox* ComboBox1;        // kind
        QCheckBox* CheckBox1;        // cash
        QPushButton* BitBtn2;        // cancel
        QDateEdit* DateTimePicker1;  // expiry
        QDateEdit* DateTimePicker3;  // date of the movement
    };
    // After setupUi: the frame, today's dates, the name box's key filter and the shared handlers.
    void bindFamily(const Family& f);
    void showEvent(QShowEvent* e) override;

    int zu = 0;
    int zu1 = 0;
    int zongsu = 0;
    Family Fc{};

private:
    void FormCreate();
};

namespace Ui {
class TyicuForm2;
}

class TyicuForm2 : public TlineForm {
    Q_OBJECT
public:
    explicit TyicuForm2(QWidget* parent = nullptr);
    ~TyicuForm2() override;

    QString Fyibinho;      // batch the caller proposes

    // The boxes the stock-out page presets and reads back.
    struct Boxes {
        QLineEdit* Edit1;            // vaccine name
        QLineEdit* zhonSuEdit5;      // "总剩余数量："
        QLineEdit* Edit2;            // quantity
        QLineEdit* Edit4;            // price
        QLineEdit* Edit6;            // amount
        QLineEdit* Edit7;            // purchase price
        QLineEdit* ridanweiEdit;     // manufacturer
        QComboBox* ComboBox1;        // kind
        QComboBox* ComboBox3;        // batch
        QComboBox* Edit13;           // unit
        QComboBox* Edit15;           // person
        QLineEdit* bazuEdit10;       // remark
        QCheckBox* CheckBox1;        // cash
        QDateEdit* DateTimePicker1;  // expiry
        QDateEdit* DateTimePicker3;  // date of the movement
    };
    Boxes boxes() const;

    void FormShow() override;
    void Edit1Exit();
    void ComboBox3Click();
    void ComboBox3Exit();
    void Edit2Change();
    void Edit2Exit();
    void Edit4Exit();
    void Edit15Exit();
    void BitBtn1Click();

private:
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

    QString FfilledBatch;      // batch of the last fill
    bool FbatchFilled = false;  // the batch rest is known
    bool FrefusedNow = false;   // the last check sent the focus back

    std::unique_ptr<Ui::TyicuForm2> ui;
};
