#include "app/xianweiUnit2.h"
#include "ui_xianweiUnit2.h"

#include "db/dataModuleUnit1.h"
#include "platform/dateformats.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

TxianweiiForm2::TxianweiiForm2(QWidget* parent) : TreturnLineForm(parent), ui(std::make_unique<Ui::TxianweiiForm2>())
{
    ui->setupUi(this);
    ui->CheckBox1->setVisible(false);
    fields::onExit(ui->Edit1, [this] { Edit1Exit(); });
    fields::onExit(ui->ComboBox3, [this] { ComboBox3Exit(); });
    bindReturnForm({ui->Edit1, ui->Edit5, ui->Edit2, ui->Edit13, ui->Edit15, ui->bazuEdit10, ui->ComboBox1,
                    ui->CheckBox1, ui->BitBtn2, ui->DateTimePicker1, ui->DateTimePicker3},
                   {ui->ComboBox3, ui->Edit3, ui->Edit4, ui->Eridanweidit7, ui->BitBtn1, true});
}

TxianweiiForm2::~TxianweiiForm2() = default;

TreturnLineForm::Boxes TxianweiiForm2::boxes() const
{
    return boxesOf(*ui);
}

void TxianweiiForm2::ComboBox3Exit()
{
    ComboBox3Click();
}

void TxianweiiForm2::Edit1Exit()
{
    const QString batch = ui->ComboBox3->currentText();
    ResultSet batches, first;
    try {
        batches = DataModule1->query(QStringLiteral("select yibinho from rikau_n where strftime('%Y%m', jisixio) >= ? "
                                                    "and cname = ? group by yibinho order by yibinho"),
                                     {monthAYearBack(), ui->Edit1->text()});
        first = DataModule1->query(QStringLiteral("select sofei, jisixio from rikau_n "
                                                  "where cname = ? and yibinho = ? order by ID limit 1"),
                                   {ui->Edit1->text(), batch});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    ui->ComboBox3->clear();
    for (int r = 0; r < batches.rowCount(); ++r)
        ui->ComboBox3->addItem(batches.value(r, 0).toString());
    // The batch shown stays; it is selected when the list holds it.
    ui->ComboBox3->setCurrentIndex(ui->ComboBox3->findText(batch));
    ui->ComboBox3->setEditText(batch);

    if (first.isEmpty() || first.field(QStringLiteral("sofei")).isNull())
        return;
    showBatchRest();
    ui->Edit2->setText(QStringLiteral("0"));
    ui->Edit4->setText(fields::decimalText(first.field(QStringLiteral("sofei")).toDouble()));
    const QDate expiry = dateformats::storedDate(first.field(QStringLiteral("jisixio")));
    if (expiry.isValid())
        ui->DateTimePicker1->setDate(expiry);
}
