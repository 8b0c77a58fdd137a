/*
 * Runs the dialog in which one stock-out line is entered or corrected. The base class works on a
 * family of widgets handed to it, fills the unit and person lists and takes the starting
 * quantities when the dialog is shown; the derived class adds the batch, price and stock rules.
 * Leaving the vaccine box lists its usable batches, fillBatch turns the chosen batch into rest,
 * price and expiry date, and quantity edits are held against that rest. OK runs the exit handler
 * of the focused control, then checks the line against the journal before accepting. The database
 * is only read here.
 */
#include "common/yicuUnit2.h"
#include "ui_yicuUnit2.h"

#include <QApplication>
#include <QShowEvent>

#include "common/stockRules.h"
#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

namespace {

const QString kNotThatMuch = QStringLiteral("好象仓库中没有这么多疫苗了!!");

// Text that is not a whole number counts as 0: "", "-" and "12.5" all give 0, while " 12 " gives
// 12.
int lenientInt(const QString& s)
{
    return s.trimmed().toInt();
}

// A lone "-" is a placeholder, as FormShow writes it for a missing unit, so it counts as not
// filled in.
bool blankText(const QString& s)
{
    const QString t = s.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

// The form yyyyMM matches strftime('%Y%m') in the queries. With its fixed width, text order is
// date order, and a batch expiring on 15 March stays usable until the end of March.
QString thisMonth()
{
    return sysclock::today().toString(QStringLiteral("yyyyMM"));
}

// The first column of a query as texts; a failure is shown and gives false.
bool readTexts(QWidget* parent, const QString& sql, const QVariantList& params, QStringList* out)
{
    try {
        const ResultSet rs = DataModule1->query(sql, params);
        for (int r = 0; r < rs.rowCount(); ++r)
            out->append(rs.value(r, 0).toString());
        return true;
    } catch (const DbError& e) {
        ui::error(parent, e.message());
        return false;
    }
}

}  // namespace

TlineForm::TlineForm(QWidget* parent) : QDialog(parent) {}

// Must run after the widgets of the derived dialog exist, since it stores their pointers, sets
// them up and connects them. It ends with FormCreate, which resets the mode fields, so a caller
// sets those after construction.
void TlineForm::bindFamily(const Family& f)
{
    Fc = f;
    fields::fixedDialog(this);
    Fc.DateTimePicker1->setDate(sysclock::today());
    Fc.DateTimePicker3->setDate(sysclock::today());
    fields::noKeys(Fc.Edit1);
    stockrules::markQuantityBox(Fc.Edit2);
    stockrules::guardTypedDates(this);
    fields::onExit(Fc.Edit13, [this] { Edit13Exit(); });
    connect(Fc.CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    fields::tabFocusOnly(Fc.BitBtn2);
    connect(Fc.BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    FormCreate();
}

void TlineForm::FormCreate()
{
    Fc.ComboBox1->setCurrentIndex(0);
    if (Fc.Edit13->count() > 0)
        Fc.Edit13->setCurrentIndex(0);
    // These are the defaults of a new line. A correction needs reok set before the dialog is
    // shown, because FormShow already acts on it.
    Fricutype = 0;
    reok = false;
}

void TlineForm::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow for them would take the starting quantities again from
    // half-edited boxes.
    if (!e->spontaneous())
        FormShow();
    QDialog::showEvent(e);
}

void TlineForm::FormShow()
{
    QComboBox* units = Fc.Edit13;
    QComboBox* persons = Fc.Edit15;
    const QString unit = units->currentText();
    const QString person = persons->currentText();
    try {
        const ResultSet rs = DataModule1->query(QStringLiteral("select * from danweiname order by yindex"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QVariant u = rs.value(r, QStringLiteral("danweiName"));
            if (u.isNull() || u.toString().isEmpty())
                continue;
            // A unit has one row per person, so it may come up repeatedly but is listed once,
            // while each of its rows adds a person.
            if (units->findText(u.toString()) < 0)
                units->addItem(u.toString());
            persons->addItem(rs.value(r, QStringLiteral("cname")).toString());
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // Filling the lists leaves the caller's texts standing. The unit and person boxes start
    // empty, so an empty unit is one the caller did not preset: the first unit and person are
    // proposed then, and "-" only when there is none.
    units->setEditText(unit);
    persons->setEditText(person);

    // The starting figures, taken from what the caller preset. For a corrected line zongsu is the
    // stock as if the line did not exist: a total of 30 and a staged quantity of 5 give 35, and
    // Edit2Exit measures the new quantity against that 35.
    zu = lenientInt(Fc.total->text());
    zu1 = lenientInt(Fc.Edit2->text());
    zongsu = zu + zu1;

    if (units->currentText().isEmpty()) {
        if (units->count() > 0)
            units->setCurrentIndex(0);
        if (persons->count() > 0)
            persons->setCurrentIndex(0);
    }
    if (units->currentText().isEmpty())
        units->setEditText(QStringLiteral("-"));
    if (persons->currentText().isEmpty())
        persons->setEditText(QStringLiteral("-"));

    if (Fmainfei == 0) {
        Fc.CheckBox1->setChecked(false);
        Fc.CheckBox1->setEnabled(false);
    }
}

// Narrows the person list to the unit just entered and proposes its first person. A failed query
// leaves the old list; a unit without persons leaves it empty.
void TlineForm::Edit13Exit()
{
    QStringList persons;
    if (!readTexts(this, QStringLiteral("select cname from danweiname where danweiName = ? order by ID"),
                   {Fc.Edit13->currentText()}, &persons))
        return;
    Fc.Edit15->clear();
    Fc.Edit15->addItems(persons);
    if (!persons.isEmpty())
        Fc.Edit15->setCurrentIndex(0);
}

void TlineForm::CheckBox1Click()
{
    Fc.bazuEdit10->setText(Fc.CheckBox1->isChecked() ? QStringLiteral("已交费") : QStringLiteral("-"));
}

void TlineForm::BitBtn2Click()
{
    reject();
}

// ---- stock-out line dialog ------------------------------------------------------------------

TyicuForm2::TyicuForm2(QWidget* parent) : TlineForm(parent), ui(std::make_unique<Ui::TyicuForm2>())
{
    ui->setupUi(this);
    ui->Panel1->hide();

    fields::noKeys(ui->ridanweiEdit);
    for (QLineEdit* e : {ui->Edit2, ui->Edit4, ui->zhonSuEdit5, ui->Edit6, ui->benbihaozhonsuEdit3, ui->Edit7})
        fields::numberKeys(e);

    fields::onExit(ui->Edit1, [this] { Edit1Exit(); });
    fields::onExit(ui->ridanweiEdit, [this] { Edit1Exit(); });
    fields::onExit(ui->ComboBox3, [this] { ComboBox3Exit(); });
    fields::onExit(ui->Edit2, [this] { Edit2Exit(); });
    fields::onExit(ui->Edit4, [this] { Edit4Exit(); });
    fields::onExit(ui->Edit7, [this] { Edit4Exit(); });
    fields::onExit(ui->Edit15, [this] { Edit15Exit(); });
    connect(ui->ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Click(); });
    connect(ui->Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    fields::tabFocusOnly(ui->BitBtn1);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // The initializer is positional, so the order here has to follow the members of Family. It
    // comes last because bindFamily needs the widgets that setupUi created.
    bindFamily({ui->Edit1, ui->zhonSuEdit5, ui->Edit2, ui->Edit13, ui->Edit15, ui->bazuEdit10, ui->ComboBox1,
                ui->CheckBox1, ui->BitBtn2, ui->DateTimePicker1, ui->DateTimePicker3});
}

// Defined here, where Ui::TyicuForm2 is a complete type, because the unique_ptr needs that to
// delete it.
TyicuForm2::~TyicuForm2() = default;

TyicuForm2::Boxes TyicuForm2::boxes() const
{
    // Positional as well: a change of order in Boxes must be made here too, and swapping two
    // widgets of the same type would still compile.
    return {ui->Edit1,      ui->zhonSuEdit5, ui->Edit2,     ui->Edit4,           ui->Edit6,
            ui->Edit7,      ui->ridanweiEdit, ui->ComboBox1, ui->ComboBox3,       ui->Edit13,
            ui->Edit15,     ui->bazuEdit10,  ui->CheckBox1, ui->DateTimePicker1, ui->DateTimePicker3};
}

void TyicuForm2::FormShow()
{
    TlineForm::FormShow();
    // A corrected line keeps its quantity, and the operator may change it.
    if (reok) {
        ui->Edit2->setEnabled(true);
        FfilledBatch = ui->ComboBox3->currentText();
    }
}

// Lists the batches of the vaccine that have not passed their expiry month and whose journal
// quantities sum to more than 0, then fills in the figures of the selected one. After a failed
// query the boxes stay as they were.
void TyicuForm2::Edit1Exit()
{
    QStringList batches;
    if (!readTexts(this,
                   QStringLiteral("select yibinho from rikau_n where cname = ? and "
                                  "strftime('%Y%m', jisixio) >= ? and yibinho is not null "
                                  "group by yibinho having sum(su) > 0 order by yibinho"),
                   {ui->Edit1->text(), thisMonth()}, &batches))
        return;
    ui->ComboBox3->clear();
    if (batches.isEmpty()) {
        // With no usable batch the preset one is still offered, so that its text stays visible;
        // lineAcceptable decides later whether it may go out.
        ui->ComboBox3->addItem(Fyibinho);
        ui->ComboBox3->setCurrentIndex(0);
        ui->Edit2->setEnabled(true);
    } else {
        ui->ComboBox3->addItems(batches);
        if (!Fyibinho.isEmpty()) {
            const int i = ui->ComboBox3->findText(Fyibinho);
            ui->ComboBox3->setCurrentIndex(i);
            // A preset batch that is no longer usable leaves the box empty instead of silently
            // switching to another batch.
            if (i < 0)
                ui->ComboBox3->setEditText(QString());
        } else {
            ui->ComboBox3->setCurrentIndex(0);
        }
        // With a single batch there is nothing to choose, so the quantity opens at once; otherwise
        // picking a batch in ComboBox3Click opens it.
        if (batches.size() == 1)
            ui->Edit2->setEnabled(true);
    }
    fillBatch(false);
}

// Shows rest, price, fee and expiry date of the current batch. The rest sums all its journal rows,
// the other figures come from the row with the highest ID. pickedFromList matters only for a batch
// without journal rows: a pick sets its rest to 0, while leaving a box changes nothing.
void TyicuForm2::fillBatch(bool pickedFromList)
{
    const QString name = ui->Edit1->text();
    const QString batch = ui->ComboBox3->currentText();
    ResultSet sum, newest;
    try {
        sum = DataModule1->query(
            QStringLiteral("select count(*) as n, sum(su) as rest from rikau_n where cname = ? and yibinho = ?"),
            {name, batch});
        newest = DataModule1->query(QStringLiteral("select sofei, jihofei, jisixio from rikau_n where cname = ? and "
                                                   "yibinho = ? order by ID desc limit 1"),
                                    {name, batch});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (sum.field(QStringLiteral("n")).toLongLong() == 0) {
        if (pickedFromList) {
            ui->benbihaozhonsuEdit3->setText(QStringLiteral("0"));
            FbatchFilled = true;
            FfilledBatch = batch;
        }
        return;
    }
    // Quantities on other staged lines are not in the journal yet, so they come off here: 50 in
    // the journal and 20 staged show 30. The result never falls below 0.
    const QString rest = QString::number(qMax<qint64>(0, sum.field(QStringLiteral("rest")).toLongLong() - Fstaged.value(batch)));
    // Has to be worked out before FbatchFilled and FfilledBatch are overwritten. The rest box and
    // these fields must in turn be set before Edit2 is, because its textChanged signal runs
    // Edit2Change, which reads them.
    const bool changed = !FbatchFilled || batch != FfilledBatch;
    ui->benbihaozhonsuEdit3->setText(rest);
    FbatchFilled = true;
    FfilledBatch = batch;
    // The whole rest is proposed for a newly chosen batch only; a typed or staged quantity stays.
    if (changed && !reok)
        ui->Edit2->setText(rest);
    else
        Edit2Change();
    ui->Edit4->setText(fields::decimalText(newest.field(QStringLiteral("sofei")).toDouble()));
    ui->Edit7->setText(fields::decimalText(newest.field(QStringLiteral("jihofei")).toDouble()));
    const QDate expiry = dateformats::storedDate(newest.field(QStringLiteral("jisixio")));
    if (expiry.isValid())
        ui->DateTimePicker1->setDate(expiry);
    updateAmount();
}

void TyicuForm2::ComboBox3Click()
{
    fillBatch(true);
    ui->Edit2->setEnabled(true);
}

void TyicuForm2::ComboBox3Exit()
{
    fillBatch(false);
}

// Caps the quantity while it is typed: with a rest of 30, typing 45 turns into 30. The setText
// calls this handler again, but the quantity then equals the rest and it stops. Text that is not a
// whole number is left for the OK check.
void TyicuForm2::Edit2Change()
{
    if (Fricutype == 1 || !FbatchFilled || ui->Edit2->text().isEmpty())
        return;
    int q = 0;
    if (!quantity(&q))
        return;
    const int rest = lenientInt(ui->benbihaozhonsuEdit3->text());
    if (q > rest)
        ui->Edit2->setText(QString::number(rest));
}

void TyicuForm2::Edit2Exit()
{
    FrefusedNow = false;
    if (Fricutype == 1)
        return;
    int q = 0;
    if (!quantity(&q))
        return;  // the OK check names the fault
    if (reok) {
        // Continuing the example of 35: a new quantity of 12 sets the total to 23, while 40 is
        // refused and the box goes back to the original 5.
        if (zongsu - q < 0) {
            ui->Edit2->setText(QString::number(zu1));
            refuse(kNotThatMuch, ui->Edit2);
            return;
        }
        ui->zhonSuEdit5->setText(QString::number(zongsu - q));
        updateAmount();
    } else {
        if (q > zu && q > lenientInt(ui->benbihaozhonsuEdit3->text())) {
            ui->Edit2->setText(QString::number(zu));
            refuse(kNotThatMuch, ui->Edit2);
        } else {
            updateAmount();
        }
        cashRule();
    }
}

void TyicuForm2::Edit4Exit()
{
    updateAmount();
}

void TyicuForm2::Edit15Exit()
{
    cashRule();
}

// Ticks the paid box when the person's yesxian is 0, which is also what an unknown person or a
// failed query yields. With Fmainfei 0 the box is always cleared.
void TyicuForm2::cashRule()
{
    if (Fmainfei != 0)
        ui->CheckBox1->setChecked(readPersonCashFlag(ui->Edit15->currentText()) == 0);
    else
        ui->CheckBox1->setChecked(false);
    // setChecked emits toggled only when the state changes, so the text is refreshed explicitly
    // for the case where it did not.
    CheckBox1Click();
}

int TyicuForm2::readPersonCashFlag(const QString& person)
{
    if (Fmainfei == 0)
        return 0;
    try {
        const ResultSet rs =
            DataModule1->query(QStringLiteral("select yesxian from danweiname where cname = ? order by ID"), {person});
        return rs.isEmpty() ? 0 : rs.field(QStringLiteral("yesxian")).toInt();
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return 0;
    }
}

bool TyicuForm2::quantity(int* q) const
{
    return stockrules::readQuantity(ui->Edit2->text(), q) == stockrules::Quantity::Whole;
}

// Quantity times unit price, so 12 at 2.5 gives 30. If either text cannot be read, the old amount
// stays.
void TyicuForm2::updateAmount()
{
    int q = 0;
    double price = 0;
    if (quantity(&q) && fields::readDecimal(ui->Edit4->text(), &price))
        ui->Edit6->setText(fields::decimalText(q * price));
}

void TyicuForm2::refuse(const QString& text, QWidget* focus)
{
    ui::info(this, text);
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    // Set last, because Edit2Exit clears this flag and could run while the message is shown or the
    // focus moves.
    FrefusedNow = true;
}

// The final check before the dialog closes. Text checks come first; the stock checks then query
// the journal afresh instead of relying on the rest box, and are skipped when Fricutype is 1. The
// first fault found is shown and ends the check.
bool TyicuForm2::lineAcceptable()
{
    if (blankText(ui->Edit1->text())) {
        refuse(QStringLiteral("疫苗名称没有填!"), ui->Edit1);
        return false;
    }
    const QString batch = ui->ComboBox3->currentText().trimmed();
    if (blankText(batch)) {
        refuse(QStringLiteral("疫苗批号没有填!"), ui->ComboBox3);
        return false;
    }
    int q = 0;
    // A disabled quantity box cannot take the focus. The batch box gets it instead, since picking
    // a batch there enables the quantity.
    QWidget* quantityBox = ui->Edit2->isEnabled() ? static_cast<QWidget*>(ui->Edit2) : ui->ComboBox3;
    const stockrules::Quantity read = stockrules::readQuantity(ui->Edit2->text(), &q);
    if (read == stockrules::Quantity::TooLarge) {
        refuse(stockrules::tooLargeText(QStringLiteral("出库数量")), quantityBox);
        return false;
    }
    if (read != stockrules::Quantity::Whole || q <= 0) {
        refuse(QStringLiteral("出库数量必须是大于0的整数!"), quantityBox);
        return false;
    }
    if (!fields::readDecimal(ui->Edit4->text(), nullptr)) {
        refuse(QStringLiteral("单价不是有效的数字!"), ui->Edit4);
        return false;
    }
    if (Fricutype == 1)
        return true;

    qint64 rows = 0, liveRows = 0, liveRest = 0;
    try {
        // A row without a readable expiry date counts as not live, because the comparison with
        // null is not true. For an unknown batch both sums are null and read as 0, so it is
        // refused as having no stock, not as expired.
        const ResultSet rs = DataModule1->query(
            QStringLiteral("select count(*) as n, "
                           "sum(case when strftime('%Y%m', jisixio) >= ? then 1 else 0 end) as live, "
                           "sum(case when strftime('%Y%m', jisixio) >= ? then su else 0 end) as rest "
                           "from rikau_n where cname = ? and yibinho = ?"),
            {thisMonth(), thisMonth(), ui->Edit1->text(), ui->ComboBox3->currentText()});
        rows = rs.field(QStringLiteral("n")).toLongLong();
        liveRows = rs.field(QStringLiteral("live")).toLongLong();
        liveRest = rs.field(QStringLiteral("rest")).toLongLong();
    } catch (const DbError& e) {
        refuse(e.message(), ui->ComboBox3);
        return false;
    }
    if (rows > 0 && liveRows == 0) {
        refuse(QStringLiteral("该批号的疫苗已过失效期，不能出库！"), ui->ComboBox3);
        return false;
    }
    if (liveRest <= 0) {
        refuse(QStringLiteral("该批号的疫苗没有库存，不能出库！"), ui->ComboBox3);
        return false;
    }
    // With a live rest of 50 and 20 already staged, 30 passes and 31 is refused. Only rows within
    // their expiry month count here, so the limit can be lower than the rest fillBatch shows.
    if (q > liveRest - Fstaged.value(ui->ComboBox3->currentText()) || (reok && zongsu - q < 0)) {
        refuse(kNotThatMuch, ui->Edit2->isEnabled() ? static_cast<QWidget*>(ui->Edit2) : ui->ComboBox3);
        return false;
    }
    return true;
}

void TyicuForm2::BitBtn1Click()
{
    // The control being left runs its exit handler first; a refusal there keeps the dialog open.
    FrefusedNow = false;
    if (QWidget* f = QApplication::focusWidget(); f && f != ui->BitBtn1 && isAncestorOf(f))
        fields::runExit(f, this);
    if (FrefusedNow)
        return;
    if (!lineAcceptable())
        return;
    // Brings the amount in line with the final quantity and price before the caller reads the
    // boxes.
    updateAmount();
    accept();
}

