#pragma once
// The progress window of the print engine: a bar with a caption while a job is recorded or
// printed, and a cancel button that asks before it ends the job.
#include <QWidget>
#include <memory>

#include "print/PrintDrv.h"

namespace Ui {
class PrintBarForm;
}

class TPrintBarForm : public QWidget {
    Q_OBJECT
public:
    // Serves the job of Prn; Printing marks the window of PrintFromPreview.
    TPrintBarForm(TMWPrintObject* Prn, const TProgressOptions& Options, QWidget* parent = nullptr);
    ~TPrintBarForm() override;

    void IncBar(int x);
    void UpdateBar(int x);
    void SetMax(int max);
    void SetDisplayText(const QString& s);

    // Shows the window where the job's kind puts it: centred on the screen while recording,
    // a third into the main window while printing.
    void ShowForJob();
    int Position() const;

public slots:
    void CancelBtnClick();

private:
    void refresh();

    std::unique_ptr<Ui::PrintBarForm> ui;
    TMWPrintObject* FPrn;
    bool FPrinting;
};

// The engine's factory of progress windows. A window opened while a modal window runs
// belongs to that window, so its cancel button stays usable.
std::unique_ptr<TPrintProgress> CreatePrintBarForm(TMWPrintObject& Prn, const TProgressOptions& Options);
