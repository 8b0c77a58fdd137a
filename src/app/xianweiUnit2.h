#pragma once
// The dialog of a return from a lower-level unit ("下级退回"): the outgoing return dialog's
// fields and lookup, and a batch list that leaving the name box rebuilds.
#include <memory>
#include "app/duweiUnit2.h"

namespace Ui {
class TxianweiiForm2;
}

class TxianweiiForm2 : public TreturnLineForm {
    Q_OBJECT
public:
    explicit TxianweiiForm2(QWidget* parent = nullptr);
    ~TxianweiiForm2() override;

    Boxes boxes() const override;

    // Leaving the batch box looks the batch up again, so the quantity is typed last.
    void ComboBox3Exit();
    // Every batch of the name that expires in or after the same month a year back, stock or not.
    void Edit1Exit();

private:
    std::unique_ptr<Ui::TxianweiiForm2> ui;
};
