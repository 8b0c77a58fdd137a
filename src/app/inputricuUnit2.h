#pragma once
// The stock-in and row edit dialog: every field of one movement and its batch. Its callers
// preset the boxes, show it, and after yesOK read the boxes back and write the database.
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>

namespace Ui {
class TinputcicuForm2;
}

class TinputcicuForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TinputcicuForm2(QWidget* parent = nullptr);
    ~TinputcicuForm2() override;

    bool yesOK = false;  // set by the OK button; callers test this, not the modal result
    bool re = false;     // edit mode, set by the edit callers
    qint32 rcu = 0;
    qint32 rcu1 = 0;     // the hidden remaining-quantity box when shown

    // The boxes the callers preset and read back, by the journal column each one holds.
    struct Boxes {
        QComboBox* Edit1;            // cname
        QLineEdit* Edit2;            // barcode
        QLineEdit* Edit3;            // ridanwei
        QLineEdit* Edit4;            // sofei
        QLineEdit* Edit5;            // weigei
        QLineEdit* Edit6;            // yibinho
        QLineEdit* Edit7;            // biweiho
        QLineEdit* Edit8;            // bijianfa
        QLineEdit* Edit9;            // su
        QLineEdit* Edit10;           // bazu
        QLineEdit* Edit11;           // zi
        QLineEdit* Edit13;           // wendu
        QComboBox* Edit14;           // cuwanli
        QComboBox* Edit15;           // rucudawei
        QLineEdit* Edit16;           // the vaccine's order index
        QLineEdit* Edit17;           // jihofei
        QLineEdit* Edit18;           // xiaohe
        QLineEdit* Edit19;           // dahe
        QLineEdit* Edit20;           // daxian
        QComboBox* ComboBox1;        // ricutype
        QComboBox* ComboBox2;        // yiji
        QComboBox* ComboBox3;        // danwei
        QComboBox* ComboBox4;        // yesnomain
        QDateEdit* DateTimePicker1;  // jisixio
        QDateEdit* DateTimePicker2;  // dates
        QDateEdit* DateTimePicker3;  // rikaudate
        QCheckBox* CheckBox1;        // yesshaoed
    };
    Boxes boxes() const;
    void setAcceptText(const QString& text);
    // The caption of the quantity box; the refusals name it.
    void setQuantityCaption(const QString& text);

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

    std::unique_ptr<Ui::TinputcicuForm2> ui;
};
