#pragma once
// The row dialog of the per-batch window: batch, expiry, signed quantity, counterpart person
// and unit and remark of one journal row. It reads batches and units; the caller writes.
#include <memory>

#include <QDate>

#include "common/yicuUnit2.h"

class DbError;

namespace Ui {
class TbihaowuliForm2;
}

// A line dialog of its own small form: it shares the family's public fields, the show hook
// and the cancel button, but has no person list, kind, cash box or movement date, so the
// family's handlers of those controls are never bound here.
class TbihaowuliForm2 : public TlineForm {
    Q_OBJECT
public:
    explicit TbihaowuliForm2(QWidget* parent = nullptr);
    ~TbihaowuliForm2() override;

    QString Fyibinho;  // batch of the row being corrected

    // The row as the boxes show it; the expiry is set only when valid.
    struct Row {
        QString cname;
        QString yibinho;
        QDate jisixio;
        QString cuwanli;
        QString rucudawei;
        QString bazu;
        QString su;
    };
    void setRow(const Row& r);
    Row row() const;

    // Event handlers, public so that a caller or a test may run them as the form does.
    void FormShow() override;
    void Edit1Exit();
    void ComboBox3Click();
    void ComboBox3Exit();
    void BitBtn1Click();

private:
    // The expiry of the vaccine's newest row of that batch, when it has one.
    void takeExpiry(const QString& batch);
    // A read that fills in the boxes failed: told once while the dialog shows, and not at all
    // while OK runs the exit handlers, where the caller's own write tells what went wrong.
    void fillFailed(const DbError& e);

    std::unique_ptr<Ui::TbihaowuliForm2> ui;
    bool FfailureTold = false;
    bool FquietFill = false;
};
