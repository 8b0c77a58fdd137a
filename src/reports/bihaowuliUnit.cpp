#include "reports/bihaowuliUnit.h"

#include <QApplication>
#include <QRegularExpressionValidator>

#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

TbihaowuliForm2::TbihaowuliForm2(QWidget* parent) : TlineForm(parent)
{
    setupUi(this);
    fields::fixedDialog(this);
    DateTimePicker1->setDate(sysclock::today());
    fields::noKeys(Edit1);
    // Digits and "-" only; whether the text is a number is the caller's question.
    suEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), suEdit));

    fields::onExit(Edit1, [this] { Edit1Exit(); });
    fields::onExit(ComboBox3, [this] { ComboBox3Exit(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Click(); });
    fields::tabFocusOnly(BitBtn1);
    fields::tabFocusOnly(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TbihaowuliForm2::FormShow()
{
    const QString unit = Edit13->currentText();
    try {
        const ResultSet rs = DataModule1->query(QStringLiteral("select * from danweiname order by yindex"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString u = rs.value(r, QStringLiteral("danweiName")).toString();
            if (!u.isEmpty() && Edit13->findText(u) < 0)
                Edit13->addItem(u);
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // Filling the list leaves the caller's unit standing.
    Edit13->setEditText(unit);
}

void TbihaowuliForm2::Edit1Exit()
{
    QStringList batches;
    try {
        const ResultSet rs = DataModule1->query(
            QStringLiteral("select yibinho from rikau_n where cname = ? and yibinho is not null "
                           "group by yibinho having sum(su) <> 0 order by yibinho"),
            {Edit1->text()});
        for (int r = 0; r < rs.rowCount(); ++r)
            batches << rs.value(r, 0).toString();
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    ComboBox3->clear();
    if (batches.isEmpty()) {
        ComboBox3->addItem(Fyibinho);
        ComboBox3->setCurrentIndex(0);
    } else {
        ComboBox3->addItems(batches);
        if (Fyibinho.isEmpty()) {
            ComboBox3->setCurrentIndex(0);
        } else {
            const int i = ComboBox3->findText(Fyibinho);
            ComboBox3->setCurrentIndex(i);
            // A batch that sums to 0 is not offered, but the row keeps its own number.
            if (i < 0)
                ComboBox3->setEditText(Fyibinho);
        }
    }
    takeExpiry(ComboBox3->currentText());
}

void TbihaowuliForm2::ComboBox3Click()
{
    takeExpiry(ComboBox3->currentText());
}

void TbihaowuliForm2::ComboBox3Exit()
{
    takeExpiry(ComboBox3->currentText());
}

void TbihaowuliForm2::takeExpiry(const QString& batch)
{
    try {
        const ResultSet rs = DataModule1->query(
            QStringLiteral("select jisixio from rikau_n where cname = ? and yibinho = ? and jisixio is not null "
                           "order by ID desc limit 1"),
            {Edit1->text(), batch});
        const QDate d = dateformats::storedDate(rs.field(QStringLiteral("jisixio")).toString());
        if (d.isValid())
            DateTimePicker1->setDate(d);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TbihaowuliForm2::BitBtn1Click()
{
    // The control being left runs its exit handler first, as when the focus moves to the button.
    if (QWidget* f = QApplication::focusWidget(); f && f != BitBtn1 && isAncestorOf(f))
        fields::runExit(f, this);
    accept();
}
