#pragma once
// The row dialog of the per-batch window: batch, expiry, signed quantity, counterpart person
// and unit and remark of one journal row. It reads batches and units; the caller writes.
#include "common/yicuUnit2.h"
#include "ui_bihaowuliUnit.h"

// A line dialog of its own small form: it shares the family's public fields, the show hook
// and the cancel button, but has no person list, kind, cash box or movement date, so the
// family's handlers of those controls are never bound here.
class TbihaowuliForm2 : public TlineForm, public Ui::TbihaowuliForm2 {
    Q_OBJECT
public:
    explicit TbihaowuliForm2(QWidget* parent = nullptr);

    QString Fyibinho;  // batch of the row being corrected

    // Event handlers, public so that a caller or a test may run them as the form does.
    void FormShow() override;
    void Edit1Exit();
    void ComboBox3Click();
    void ComboBox3Exit();
    void BitBtn1Click();

private:
    // The expiry of the vaccine's newest row of that batch, when it has one.
    void takeExpiry(const QString& batch);
};
