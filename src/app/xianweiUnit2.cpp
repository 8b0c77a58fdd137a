#include "app/xianweiUnit2.h"

#include "db/dataModuleUnit1.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

TxianweiiForm2::TxianweiiForm2(QWidget* parent) : TreturnLineForm(parent)
{
    setupUi(this);
    CheckBox1->setVisible(false);
    fields::onExit(Edit1, [this] { Edit1Exit(); });
    fields::onExit(ComboBox3, [this] { ComboBox3Exit(); });
    bindReturnForm({Edit1, Edit5, Edit2, Edit13, Edit15, bazuEdit10, ComboBox1, CheckBox1, BitBtn2, DateTimePicker1,
                    DateTimePicker3},
                   {ComboBox3, Edit3, Edit4, Eridanweidit7, BitBtn1, true});
}

void TxianweiiForm2::ComboBox3Exit()
{
    ComboBox3Click();
}

void TxianweiiForm2::Edit1Exit()
{
    const QString batch = ComboBox3->currentText();
    ResultSet batches, first;
    try {
        batches = DataModule1->query(QStringLiteral("select yibinho from rikau_n where strftime('%Y%m', jisixio) >= ? "
                                                    "and cname = ? group by yibinho order by yibinho"),
                                     {monthAYearBack(), Edit1->text()});
        first = DataModule1->query(QStringLiteral("select sofei, jisixio from rikau_n "
                                                  "where cname = ? and yibinho = ? order by ID limit 1"),
                                   {Edit1->text(), batch});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    ComboBox3->clear();
    for (int r = 0; r < batches.rowCount(); ++r)
        ComboBox3->addItem(batches.value(r, 0).toString());
    // The batch shown stays; it is selected when the list holds it.
    ComboBox3->setCurrentIndex(ComboBox3->findText(batch));
    ComboBox3->setEditText(batch);

    if (first.isEmpty() || first.field(QStringLiteral("sofei")).isNull())
        return;
    Edit3->setText(QStringLiteral("0"));
    Edit2->setText(QStringLiteral("0"));
    Edit4->setText(fields::decimalText(first.field(QStringLiteral("sofei")).toDouble()));
    const QDate expiry = QDate::fromString(first.field(QStringLiteral("jisixio")).toString().left(10), Qt::ISODate);
    if (expiry.isValid())
        DateTimePicker1->setDate(expiry);
}
