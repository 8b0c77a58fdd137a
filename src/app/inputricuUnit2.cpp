#include "app/inputricuUnit2.h"

#include <QShowEvent>

#include "platform/clock.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

namespace {

// The caption of a box's label without its colon, for the messages.
QString labelName(const QLabel* l)
{
    QString t = l->text();
    if (t.endsWith(QStringLiteral("：")))
        t.chop(1);
    return t;
}

}  // namespace

TinputcicuForm2::TinputcicuForm2(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    fields::fixedDialog(this);
    Edit12->hide();
    Label12->hide();
    for (QLineEdit* e : {Edit9, Edit17, Edit4, Edit12, Edit16, Edit13, Edit11, Edit18, Edit19, Edit20})
        fields::numberKeys(e);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    fields::onEnter(BitBtn1, [this] { BitBtn1Enter(); });
    fields::tabFocusOnly(BitBtn1);
    fields::tabFocusOnly(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    FormCreate();
}

QStringList TinputcicuForm2::outboundTypeWords()
{
    return {QStringLiteral("领取"), QStringLiteral("购进"), QStringLiteral("下级退回"),
            QStringLiteral("下发"), QStringLiteral("售出"), QStringLiteral("报废"),
            QStringLiteral("退回上级"), QStringLiteral("借苗"), QStringLiteral("归还")};
}

void TinputcicuForm2::FormCreate()
{
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    ComboBox4->setCurrentIndex(0);
    const QDate today = sysclock::today();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    DateTimePicker3->setDate(today);
    yesOK = false;
    re = false;
}

void TinputcicuForm2::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        FormShow();
    QDialog::showEvent(e);
}

void TinputcicuForm2::FormShow()
{
    rcu1 = Edit12->text().trimmed().toInt();
}

void TinputcicuForm2::CheckBox1Click()
{
    Edit10->setText(CheckBox1->isChecked() ? QStringLiteral("已收费") : QStringLiteral("-"));
}

void TinputcicuForm2::refuse(const QString& text, QWidget* focus)
{
    ui::info(this, text);
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

bool TinputcicuForm2::deliveryFilled()
{
    if (Edit15->currentText().trimmed().isEmpty()) {
        refuse(QStringLiteral("送货单位没有填!"), Edit15);
        return false;
    }
    if (Edit14->currentText().trimmed().isEmpty()) {
        refuse(QStringLiteral("送货人单位没有填!"), Edit14);
        return false;
    }
    return true;
}

void TinputcicuForm2::BitBtn1Enter()
{
    deliveryFilled();
}

bool TinputcicuForm2::numbersAcceptable()
{
    // A new line is checked whole; an edited row only where the operator typed.
    auto checked = [this](const QLineEdit* e) { return !re || e->isModified(); };
    const QString name = Edit1->currentText().trimmed();
    if (name.isEmpty() || name == QLatin1String("-")) {
        refuse(QStringLiteral("疫苗名称没有填!"), Edit1);
        return false;
    }
    const QString batch = Edit6->text().trimmed();
    if (Edit6->isEnabled() && checked(Edit6) && (batch.isEmpty() || batch == QLatin1String("-"))) {
        refuse(QStringLiteral("疫苗批号没有填!"), Edit6);
        return false;
    }
    int q = 0;
    if (checked(Edit9) && (!fields::readWhole(Edit9->text(), &q) || q <= 0)) {
        refuse(labelName(Label11) + QStringLiteral("必须是大于0的整数!"), Edit9);
        return false;
    }
    for (auto [edit, label] : {std::pair{Edit17, Label5}, std::pair{Edit4, Label6}}) {
        if (checked(edit) && !fields::readDecimal(edit->text(), nullptr)) {
            refuse(labelName(label) + QStringLiteral("不是有效的数字!"), edit);
            return false;
        }
    }
    if (checked(Edit16) && !fields::readWhole(Edit16->text(), nullptr)) {
        refuse(labelName(Label14) + QStringLiteral("必须是整数!"), Edit16);
        return false;
    }
    return true;
}

void TinputcicuForm2::BitBtn1Click()
{
    // A click or Enter does not move the focus onto the button, so its focus check runs here.
    if (!deliveryFilled() || !numbersAcceptable())
        return;
    yesOK = true;
    accept();
}

void TinputcicuForm2::BitBtn2Click()
{
    reject();
}
