/*
 * Fills a return line from the journal and lets it through only after the caller's check. Picking
 * a batch reads its price, expiry and maker from rikau_n and shows the stock left after the staged
 * lines; OK then runs Fcheck and closes the dialog. The shared methods reach the controls through
 * Fl and Fc, so a derived dialog must call bindReturnForm straight after setupUi.
 */
#include "app/duweiUnit2.h"
#include "ui_duweiUnit2.h"

#include <QApplication>

#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

namespace {

// QComboBox::addItem stores its user data under Qt::UserRole, so batchEntry has to read with this
// same role to get back what addBatch put in.
constexpr int kEntryRole = Qt::UserRole;

}  // namespace

QString monthAYearBack()
{
    const QDate today = sysclock::today();
    // Taking 100 off yyyymm lowers the year by one and leaves the month alone: March 2024 gives
    // 202400 + 3 - 100 = 202303.
    return QString::number(today.year() * 100 + today.month() - 100);
}

TreturnLineForm::TreturnLineForm(QWidget* parent) : TlineForm(parent) {}

void TreturnLineForm::bindReturnForm(const Family& f, const Lookup& l)
{
    Fl = l;
    // activated fires on the user's choice only, so filling or preselecting the list in code
    // starts no lookup.
    connect(Fl.ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Click(); });
    fields::tabFocusOnly(Fl.BitBtn1);
    connect(Fl.BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    bindFamily(f);
}

void TreturnLineForm::ComboBox3Click()
{
    ResultSet row;
    try {
        row = DataModule1->query(QStringLiteral("select sofei, jisixio, ridanwei from rikau_n "
                                                "where cname = ? and yibinho = ? order by ID limit 1"),
                                 {Fc.Edit1->text(), Fl.ComboBox3->currentText()});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (row.isEmpty())
        return;
    showBatchRest();
    Fc.Edit2->setText(QStringLiteral("0"));
    Fl.Edit4->setText(fields::decimalText(row.field(QStringLiteral("sofei")).toDouble()));
    const QDate expiry = dateformats::storedDate(row.field(QStringLiteral("jisixio")));
    if (expiry.isValid())
        Fc.DateTimePicker1->setDate(expiry);
    const QVariant maker = row.field(QStringLiteral("ridanwei"));
    if (!maker.isNull() || Fl.nullMakerClears)
        Fl.maker->setText(maker.toString());
}

void TreturnLineForm::BitBtn1Click()
{
    // Clicking OK can leave the focus in the box being edited, so its exit handler is run by hand
    // and Fcheck sees the finished value.
    if (QWidget* f = QApplication::focusWidget(); f && f != Fl.BitBtn1 && isAncestorOf(f))
        fields::runExit(f, this);
    if (Fcheck && !Fcheck())
        return;
    accept();
}

void TreturnLineForm::showBatchRest()
{
    const QString batch = Fl.ComboBox3->currentText();
    qint64 rest = 0;
    try {
        rest = DataModule1->query(QStringLiteral("select coalesce(sum(su), 0) from rikau_n where cname = ? and yibinho = ?"),
                                  {Fc.Edit1->text(), batch})
                   .value(0, 0)
                   .toLongLong();
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // Staged lines are not in the journal sum yet and are taken off here; a sum of 50 with 60
    // staged shows 0, not -10.
    Fl.Edit3->setText(QString::number(qMax<qint64>(0, rest - Fstaged.value(batch))));
}

void TreturnLineForm::addBatch(const ReturnBatchEntry& e)
{
    ReturnBatchEntry kept = e;
    kept.batch.truncate(60);
    kept.manufacturer.truncate(100);
    Fl.ComboBox3->addItem(kept.batch, QVariant::fromValue(kept));
}

ReturnBatchEntry TreturnLineForm::batchEntry(int item) const
{
    return Fl.ComboBox3->itemData(item, kEntryRole).value<ReturnBatchEntry>();
}

TduweiForm2::TduweiForm2(QWidget* parent) : TreturnLineForm(parent), ui(std::make_unique<Ui::TduweiForm2>())
{
    ui->setupUi(this);
    ui->CheckBox1->setVisible(false);
    bindReturnForm({ui->Edit1, ui->Edit5, ui->Edit2, ui->Edit13, ui->Edit15, ui->bazuEdit10, ui->ComboBox1,
                    ui->CheckBox1, ui->BitBtn2, ui->DateTimePicker1, ui->DateTimePicker3},
                   {ui->ComboBox3, ui->Edit3, ui->Edit4, ui->ridanweiEdit5, ui->BitBtn1, false});
}

TduweiForm2::~TduweiForm2() = default;

TreturnLineForm::Boxes TduweiForm2::boxes() const
{
    return boxesOf(*ui);
}
