#pragma once
// The developer's maintenance window: gaps in the ID sequence of the journal and one fixed repair.
#include <memory>

#include <QDialog>

namespace Ui {
class TfindIDForm1;
}

class TfindIDForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TfindIDForm1(QWidget* parent = nullptr);
    ~TfindIDForm1() override;

    void FormCreate();
    // Adds a line for every missing ID (lines of earlier clicks stay), then shows the repair's rows.
    void BitBtn1Click();
    // The fixed repair; the engine refuses it when the target ID is taken.
    void BitBtn2Click();

private:
    std::unique_ptr<Ui::TfindIDForm1> ui;
};
