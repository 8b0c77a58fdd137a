/*
 * Adds or edits one contact through a dialog's boxes. The constructor wires the buttons and event
 * filters and then calls FormCreate; re, set by the caller, decides what BitBtn1Click does. In add
 * mode addContact inserts the row and the dialog stays open for the next one; in edit mode the
 * dialog closes as accepted and leaves the row to the caller. Leaving Edit2 looks up an order
 * index in danweiname and puts it into Edit8, from which yindexValue reads it.
 */
#include "app/AdddanysUnit2.h"
#include "ui_AdddanysUnit2.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QShowEvent>

#include "common/dialoglook.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/ui.h"

TAdddanysForm2::TAdddanysForm2(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAdddanysForm2>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 12);
    setFixedSize(385, 407);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    // yindex is an integer column.
    ui->Edit8->setValidator(new QIntValidator(ui->Edit8));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TAdddanysForm2::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TAdddanysForm2::BitBtn2Click);
    // Both boxes pass their events through eventFilter first, so the dialog sees a lost focus or a
    // key press without subclassing them.
    ui->Edit2->installEventFilter(this);
    ui->ComboBox1->installEventFilter(this);
    FormCreate();
}

TAdddanysForm2::~TAdddanysForm2() = default;

void TAdddanysForm2::setContact(const Contact& c)
{
    ui->Edit1->setText(c.cname);
    ui->Edit2->setText(c.danweiName);
    ui->Edit3->setText(c.tifai);
    ui->Edit4->setText(c.sotifai);
    ui->Edit5->setText(c.QQ);
    ui->Edit6->setText(c.Email);
    // stype is the list position itself and is stored that way by addContact, so reordering the
    // list entries would change what stored rows mean.
    ui->ComboBox1->setCurrentIndex(c.stype);
    ui->Edit8->setText(c.yindex);
    ui->Edit7->setText(c.bazu);
    ui->CheckBox1->setChecked(c.yesxian);
}

TAdddanysForm2::Contact TAdddanysForm2::contact() const
{
    // The values are matched to the members of Contact by position. Many neighbours are strings,
    // so two swapped boxes would still compile.
    return {ui->Edit1->text(), ui->Edit2->text(),        ui->Edit3->text(), ui->Edit4->text(),
            ui->Edit5->text(), ui->Edit6->text(),        ui->ComboBox1->currentIndex(),
            ui->Edit8->text(), ui->Edit7->text(),        ui->CheckBox1->isChecked()};
}

void TAdddanysForm2::setOrderText(const QString& text)
{
    ui->Edit8->setText(text);
}

void TAdddanysForm2::setAcceptText(const QString& text)
{
    ui->BitBtn1->setText(text);
}

void TAdddanysForm2::FormCreate()
{
    reOK = false;
    ui->ComboBox1->setCurrentIndex(0);
}

void TAdddanysForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example when the window is restored;
    // centring then would move a dialog the user has placed.
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}

bool TAdddanysForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Edit2 && event->type() == QEvent::FocusOut)
        Edit2Exit();
    else if (watched == ui->ComboBox1 && event->type() == QEvent::KeyPress)
        return ComboBox1KeyPress(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TAdddanysForm2::ComboBox1KeyPress(QKeyEvent* e)
{
    // A printable character is swallowed, so typing cannot jump to an entry. Arrow keys carry no
    // text and still move through the list.
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

QVariant TAdddanysForm2::yindexValue() const
{
    bool ok = false;
    // " 12 " gives 12; an empty box or a lone "-" gives an invalid QVariant instead of 0.
    const qint64 v = ui->Edit8->text().trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

int TAdddanysForm2::yesxianValue() const { return ui->CheckBox1->isChecked() ? 1 : 0; }

void TAdddanysForm2::Edit2Exit()
{
    try {
        const ResultSet r = DataModule1->query(
            QStringLiteral("select yindex from danweiname where danweiName like ? order by ID limit 1"),
            {QStringLiteral("%") + ui->Edit2->text() + QStringLiteral("%")});
        // No hit leaves Edit8 as it was, while a hit without an index clears it.
        if (!r.isEmpty()) {
            const QVariant v = r.field(QStringLiteral("yindex"));
            ui->Edit8->setText(v.isNull() ? QString() : v.toString());
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TAdddanysForm2::addContact()
{
    // Read once, so ndate and dates get the same day even around midnight.
    const QString today = dateformats::storedDateText(sysclock::today());
    try {
        DataModule1->exec(QStringLiteral("insert into danweiname (cname,danweiName,tifai,sotifai,QQ,Email,ndate,dates,"
                                         "wali,stype,yindex,yesxian,bazu) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {ui->Edit1->text(), ui->Edit2->text(), ui->Edit3->text(), ui->Edit4->text(),
                           ui->Edit5->text(), ui->Edit6->text(), today, today, LoginDisplayName, ui->ComboBox1->currentIndex(), yindexValue(), yesxianValue(),
                           ui->Edit7->text()});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        // Returning before the boxes are cleared keeps the input for another try.
        return;
    }
    ui::info(this, QStringLiteral("加入成功！"));
    // Edit1 alone is emptied; the other boxes carry over to the next contact.
    ui->Edit1->clear();
    ui->Edit1->setFocus();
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
