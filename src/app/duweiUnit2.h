#pragma once
// The outgoing return dialog ("退回上级", "报废", "归还") and what it shares with the dialog of
// returns from lower units: the batch entries of the batch list and the batch lookup. They check
// only what the caller's Fcheck checks when OK is pressed; the returns page reads them after OK
// and stages the line.
#include <functional>
#include <memory>

#include <QDate>
#include <QMetaType>
#include <QString>

#include "common/yicuUnit2.h"

class QLabel;

// What the returns page attaches to one item of the batch list.
struct ReturnBatchEntry {
    double price = 0;          // sofei of the batch's journal rows
    QDate expiry;              // jisixio; null when the journal has none
    qint32 remaining = 0;      // the sum of su over the batch's journal rows
    QString batch;             // yibinho, at most 60 characters
    QString manufacturer;      // ridanwei, at most 100 characters
};
Q_DECLARE_METATYPE(ReturnBatchEntry)

// The month yyyymm of a year ago as text: batches expiring before it are no longer offered.
QString monthAYearBack();

class TreturnLineForm : public TlineForm {
    Q_OBJECT
public:
    // Batch lookup: a batch that the journal knows clears the quantity and shows its rest
    // (showBatchRest), price, expiry and manufacturer; an unknown one changes nothing.
    void ComboBox3Click();
    // OK: the control being left runs its exit handler first, then Fcheck; the dialog closes
    // with OK only when the line passes.
    void BitBtn1Click();
    // "本批号剩余数量：" := the rest of the batch shown less what the staged lines take from it.
    void showBatchRest();

    // Set by the caller: says why the line cannot be staged (and keeps the dialog open with what
    // was typed), or passes it.
    std::function<bool()> Fcheck;

    // Adds a batch item with its entry (texts cut to their widths).
    void addBatch(const ReturnBatchEntry& e);
    // The entry of a batch item; an item without one gives an empty entry.
    ReturnBatchEntry batchEntry(int item) const;
    // The manufacturer box, whose name differs between the two dialogs.
    QLineEdit* makerBox() const { return Fl.maker; }

    // The controls the returns page presets and reads.
    struct Boxes {
        QLabel* Label7;             // quantity caption
        QLabel* Label11;            // amount caption
        QLabel* Label14;            // unit caption
        QLineEdit* Edit1;           // vaccine name
        QLineEdit* Edit2;           // quantity
        QLineEdit* Edit3;           // "本批号剩余数量："
        QLineEdit* Edit4;           // price
        QLineEdit* Edit5;           // "总剩余数量："
        QLineEdit* Edit6;           // amount
        QComboBox* ComboBox1;       // kind
        QComboBox* ComboBox3;       // batch
        QComboBox* Edit13;          // unit
        QComboBox* Edit15;          // person
        QDateEdit* DateTimePicker1; // expiry
        QLineEdit* bazuEdit10;      // remark
    };
    virtual Boxes boxes() const = 0;

protected:
    explicit TreturnLineForm(QWidget* parent);

    struct Lookup {
        QComboBox* ComboBox3;  // batch
        QLineEdit* Edit3;      // "本批号剩余数量："
        QLineEdit* Edit4;      // price
        QLineEdit* maker;      // manufacturer
        QPushButton* BitBtn1;  // OK
        bool nullMakerClears;  // a null manufacturer empties the box (else the box keeps its text)
    };
    void bindReturnForm(const Family& f, const Lookup& l);
    // The boxes of a generated form of either dialog (their controls carry the same names).
    template <class Form>
    static Boxes boxesOf(const Form& ui)
    {
        return {ui.Label7,    ui.Label11,   ui.Label14, ui.Edit1,  ui.Edit2,           ui.Edit3,      ui.Edit4, ui.Edit5,
                ui.Edit6,     ui.ComboBox1, ui.ComboBox3, ui.Edit13, ui.Edit15, ui.DateTimePicker1, ui.bazuEdit10};
    }

    Lookup Fl{};
};

namespace Ui {
class TduweiForm2;
}

class TduweiForm2 : public TreturnLineForm {
    Q_OBJECT
public:
    explicit TduweiForm2(QWidget* parent = nullptr);
    ~TduweiForm2() override;

    Boxes boxes() const override;

private:
    std::unique_ptr<Ui::TduweiForm2> ui;
};
