#pragma once
// The system-date check after the login: it stays open until one of its buttons is pressed.
#include <QDateTime>
#include <QString>
#include <memory>

#include "common/dialoglook.h"


namespace Ui {
class TsysdatetimeForm1;
}

// Sets the computer's local clock; false with the system's reason when it refuses.
bool setSystemDate(const QDateTime& t, QString* error = nullptr);

class TsysdatetimeForm1 : public TPictureDialog {
    Q_OBJECT
public:
    explicit TsysdatetimeForm1(QWidget* parent = nullptr);
    ~TsysdatetimeForm1() override;

    bool closeAllowed() const { return Fclose; }

public slots:
    void NewSpeedButton1Click();
    void NewSpeedButton2Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TsysdatetimeForm1> ui;
    bool Fclose = false;
};
