/*
 * Runs the dialog that edits the fields of one journal row. Leaving the name box fills the batch
 * list from rikau_n, and settling on a batch looks up the expiry recorded for that name and batch
 * and puts it in the date box. FormShow fills the unit list, and row() hands the boxes back. The
 * reads report their failures through fillFailed, where two flags decide whether the user is told.
 */
#include "reports/bihaowuliUnit.h"
#include "ui_bihaowuliUnit.h"

#include <QApplication>
#include <QRegularExpressionValidator>

#include "common/stockRules.h"
#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

TbihaowuliForm2::TbihaowuliForm2(QWidget* parent) : TlineForm(parent), ui(std::make_unique<Ui::TbihaowuliForm2>())
{
    ui->setupUi(this);
    fields::fixedDialog(this);
    // Today stands in until setRow brings a valid expiry.
    ui->DateTimePicker1->setDate(sysclock::today());
    fields::noKeys(ui->Edit1);
    // Digits and "-" only; whether the text is a number is the caller's question.
    ui->suEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), ui->suEdit));
    stockrules::markQuantityBox(ui->suEdit);
    stockrules::guardTypedDates(this);

    fields::onExit(ui->Edit1, [this] { Edit1Exit(); });
    fields::onExit(ui->ComboBox3, [this] { ComboBox3Exit(); });
    // activated comes from the user's choice and not from setCurrentIndex, so filling the list in
    // Edit1Exit does not start this handler.
    connect(ui->ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Click(); });
    fields::tabFocusOnly(ui->BitBtn1);
    fields::tabFocusOnly(ui->BitBtn2);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TbihaowuliForm2::~TbihaowuliForm2() = default;

void TbihaowuliForm2::setRow(const Row& r)
{
    ui->Edit1->setText(r.cname);
    // Set as edit text, so the batch shows even when the list does not hold it.
    ui->ComboBox3->setEditText(r.yibinho);
    if (r.jisixio.isValid())
        ui->DateTimePicker1->setDate(r.jisixio);
    ui->Edit2->setText(r.cuwanli);
    ui->Edit13->setEditText(r.rucudawei);
    ui->bazuEdit10->setText(r.bazu);
    ui->suEdit->setText(r.su);
}

TbihaowuliForm2::Row TbihaowuliForm2::row() const
{
    // The values go in by position, so their order must stay that of the members of Row.
    return {ui->Edit1->text(),       ui->ComboBox3->currentText(), ui->DateTimePicker1->date(),
            ui->Edit2->text(),       ui->Edit13->currentText(),    ui->bazuEdit10->text(),
            ui->suEdit->text()};
}

void TbihaowuliForm2::fillFailed(const DbError& e)
{
    // A quiet failure returns before the flag is set, so it does not use up the one message.
    if (FquietFill || FfailureTold)
        return;
    FfailureTold = true;
    ui::error(this, e.message());
}

void TbihaowuliForm2::FormShow()
{
    FfailureTold = false;
    const QString unit = ui->Edit13->currentText();
    try {
        const ResultSet rs = DataModule1->query(QStringLiteral("select * from danweiname order by yindex"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString u = rs.value(r, QStringLiteral("danweiName")).toString();
            // Names already listed are skipped, so showing the dialog twice does not double the
            // units.
            if (!u.isEmpty() && ui->Edit13->findText(u) < 0)
                ui->Edit13->addItem(u);
        }
    } catch (const DbError& e) {
        fillFailed(e);
    }
    // Filling the list leaves the caller's unit standing.
    ui->Edit13->setEditText(unit);
}

void TbihaowuliForm2::Edit1Exit()
{
    // Collected before the box is cleared, so a failed read leaves the old list, text and expiry.
    QStringList batches;
    try {
        // Rows of +10, -4 and -6 sum to 0 and drop the batch; +10 and -4 leave 6 and keep it. A
        // negative sum is offered too.
        const ResultSet rs = DataModule1->query(
            QStringLiteral("select yibinho from rikau_n where cname = ? and yibinho is not null "
                           "group by yibinho having sum(su) <> 0 order by yibinho"),
            {ui->Edit1->text()});
        for (int r = 0; r < rs.rowCount(); ++r)
            batches << rs.value(r, 0).toString();
    } catch (const DbError& e) {
        fillFailed(e);
        return;
    }
    ui->ComboBox3->clear();
    if (batches.isEmpty()) {
        ui->ComboBox3->addItem(Fyibinho);
        ui->ComboBox3->setCurrentIndex(0);
    } else {
        ui->ComboBox3->addItems(batches);
        if (Fyibinho.isEmpty()) {
            ui->ComboBox3->setCurrentIndex(0);
        } else {
            const int i = ui->ComboBox3->findText(Fyibinho);
            ui->ComboBox3->setCurrentIndex(i);
            // A batch that sums to 0 is not offered, but the row keeps its own number.
            if (i < 0)
                ui->ComboBox3->setEditText(Fyibinho);
        }
    }
    // setCurrentIndex fires no activated, so the expiry has to be fetched here.
    takeExpiry(ui->ComboBox3->currentText());
}

void TbihaowuliForm2::ComboBox3Click()
{
    takeExpiry(ui->ComboBox3->currentText());
}

void TbihaowuliForm2::ComboBox3Exit()
{
    takeExpiry(ui->ComboBox3->currentText());
}

void TbihaowuliForm2::takeExpiry(const QString& batch)
{
    try {
        // Newest means the highest ID among rows that have an expiry, not the latest expiry date.
        const ResultSet rs = DataModule1->query(
            QStringLiteral("select jisixio from rikau_n where cname = ? and yibinho = ? and jisixio is not null "
                           "order by ID desc limit 1"),
            {ui->Edit1->text(), batch});
        const QDate d = dateformats::storedDate(rs.field(QStringLiteral("jisixio")).toString());
        if (d.isValid())
            ui->DateTimePicker1->setDate(d);
    } catch (const DbError& e) {
        fillFailed(e);
    }
}

void TbihaowuliForm2::BitBtn1Click()
{
    // The control being left runs its exit handler first, as when the focus moves to the button.
    if (QWidget* f = QApplication::focusWidget(); f && f != ui->BitBtn1 && isAncestorOf(f)) {
        FquietFill = true;
        fields::runExit(f, this);
        FquietFill = false;
    }
    // Comes after the exit handler, so row() returns the batch and expiry that handler filled in.
    accept();
}
