#include "app/AdddanysUnit2.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QShowEvent>

#include "common/dialoglook.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/ui.h"

TAdddanysForm2::TAdddanysForm2(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 12);
    setFixedSize(385, 407);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    // yindex is an integer column.
    Edit8->setValidator(new QIntValidator(Edit8));
    connect(BitBtn1, &QPushButton::clicked, this, &TAdddanysForm2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAdddanysForm2::BitBtn2Click);
    Edit2->installEventFilter(this);
    ComboBox1->installEventFilter(this);
    FormCreate();
}

void TAdddanysForm2::FormCreate()
{
    reOK = false;
    ComboBox1->setCurrentIndex(0);
}

void TAdddanysForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}

bool TAdddanysForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit2 && event->type() == QEvent::FocusOut)
        Edit2Exit();
    else if (watched == ComboBox1 && event->type() == QEvent::KeyPress)
        return ComboBox1KeyPress(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TAdddanysForm2::ComboBox1KeyPress(QKeyEvent* e)
{
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

QVariant TAdddanysForm2::yindexValue() const
{
    bool ok = false;
    const qint64 v = Edit8->text().trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

int TAdddanysForm2::yesxianValue() const { return CheckBox1->isChecked() ? 1 : 0; }

void TAdddanysForm2::Edit2Exit()
{
    try {
        const ResultSet r = DataModule1->query(
            QStringLiteral("select yindex from danweiname where danweiName like ? order by ID limit 1"),
            {QStringLiteral("%") + Edit2->text() + QStringLiteral("%")});
        if (!r.isEmpty()) {
            const QVariant v = r.field(QStringLiteral("yindex"));
            Edit8->setText(v.isNull() ? QString() : v.toString());
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TAdddanysForm2::addContact()
{
    const QString today = dateformats::storedDateText(sysclock::today());
    try {
        DataModule1->exec(QStringLiteral("insert into danweiname (cname,danweiName,tifai,sotifai,QQ,Email,ndate,dates,"
                                         "wali,stype,yindex,yesxian,bazu) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text(), Edit6->text(),
                           today, today, LoginDisplayName, ComboBox1->currentIndex(), yindexValue(), yesxianValue(),
                           Edit7->text()});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    ui::info(this, QStringLiteral("加入成功！"));
    Edit1->clear();
    Edit1->setFocus();
}

void TAdddanysForm2::BitBtn1Click()
{
    if (!re) {
        addContact();
        return;
    }
    reOK = true;
    accept();
}

void TAdddanysForm2::BitBtn2Click() { reject(); }
