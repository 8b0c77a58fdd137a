#include "app/sysdatetimeUnit1.h"

#include <QCloseEvent>

#include "app/appinit.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "ui_sysdatetimeUnit1.h"

bool setSystemDate(const QDateTime& t, QString* error) { return sysclock::setNow(t, error); }

TsysdatetimeForm1::TsysdatetimeForm1(QWidget* parent) : TPictureDialog(parent), ui(new Ui::TsysdatetimeForm1)
{
    ui->setupUi(this);

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    appinit::loadWindowResources();
    setPicture(QPixmap(QStringLiteral(":/app/images/dialog_back.jpg")));
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 14);
    dialoglook::setPixelFont(ui->Label1, QStringLiteral("宋体"), 16);

    ui->DateTimePicker1->setDate(sysclock::today());
    connect(ui->NewSpeedButton1, &QPushButton::clicked, this, &TsysdatetimeForm1::NewSpeedButton1Click);
    connect(ui->NewSpeedButton2, &QPushButton::clicked, this, &TsysdatetimeForm1::NewSpeedButton2Click);
    dialoglook::fixFrame(this);
}

TsysdatetimeForm1::~TsysdatetimeForm1() = default;

void TsysdatetimeForm1::NewSpeedButton1Click()
{
    // The picked day with the computer's current time of day.
    const QDateTime t(ui->DateTimePicker1->date(), sysclock::now().time());
    QString why;
    if (setSystemDate(t, &why))
        ui::info(this, QStringLiteral("修改系统时间成功！！"));
    else
        ui::info(this, why.isEmpty() ? QStringLiteral("修改系统时间失败！")
                                     : QStringLiteral("修改系统时间失败！\n") + why);
    ui->DateTimePicker1->setDate(sysclock::today());
    Fclose = true;
    close();
}

void TsysdatetimeForm1::NewSpeedButton2Click()
{
    Fclose = true;
    close();
}

// Escape closes a dialog through reject().
void TsysdatetimeForm1::reject()
{
    if (Fclose)
        TPictureDialog::reject();
}

void TsysdatetimeForm1::closeEvent(QCloseEvent* e)
{
    if (!Fclose) {
        e->ignore();
        return;
    }
    TPictureDialog::closeEvent(e);
}
