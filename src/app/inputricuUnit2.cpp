/*
 * Takes in or edits one stock line and closes with OK only when its entries pass. Tabbing onto OK
 * runs the delivery check alone; pressing it runs that check and then numbersAcceptable, and
 * success sets yesOK and accepts. The caller fills and reads the controls through boxes(). The
 * flag re, false after construction, switches from checking the whole line to checking mainly the
 * boxes the operator changed.
 */
#include "app/inputricuUnit2.h"
#include "ui_inputricuUnit2.h"

#include <QShowEvent>

#include "common/stockRules.h"
#include "platform/clock.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

namespace {

// The caption of a box's label without its colon, for the messages.
QString labelName(const QLabel* l)
{
    QString t = l->text();
    // Only a full-width colon is cut, so "数量：" becomes "数量" and reads properly at the start of a
    // message.
    if (t.endsWith(QStringLiteral("：")))
        t.chop(1);
    return t;
}

}  // namespace

TinputcicuForm2::TinputcicuForm2(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TinputcicuForm2>())
{
    ui->setupUi(this);
    fields::fixedDialog(this);
    // Hidden but still in use: FormShow reads its text into rcu1.
    ui->Edit12->hide();
    ui->Label12->hide();
    for (QLineEdit* e : {ui->Edit9, ui->Edit17, ui->Edit4, ui->Edit12, ui->Edit16, ui->Edit13, ui->Edit11, ui->Edit18,
                         ui->Edit19, ui->Edit20})
        fields::numberKeys(e);
    stockrules::markQuantityBox(ui->Edit9);
    stockrules::guardTypedDates(this);
    // toggled also fires when code changes the box, so Edit10 follows a state preset by the caller
    // as well as a click.
    connect(ui->CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    fields::onEnter(ui->BitBtn1, [this] { BitBtn1Enter(); });
    fields::tabFocusOnly(ui->BitBtn1);
    fields::tabFocusOnly(ui->BitBtn2);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    FormCreate();
}

TinputcicuForm2::~TinputcicuForm2() = default;

TinputcicuForm2::Boxes TinputcicuForm2::boxes() const
{
    // The pointers fill Boxes by position, so their order must match its declaration; two swapped
    // boxes of the same type would still compile.
    return {ui->Edit1,     ui->Edit2,     ui->Edit3,     ui->Edit4,           ui->Edit5,
            ui->Edit6,     ui->Edit7,     ui->Edit8,     ui->Edit9,           ui->Edit10,
            ui->Edit11,    ui->Edit13,    ui->Edit14,    ui->Edit15,          ui->Edit16,
            ui->Edit17,    ui->Edit18,    ui->Edit19,    ui->Edit20,          ui->ComboBox1,
            ui->ComboBox2, ui->ComboBox3, ui->ComboBox4, ui->DateTimePicker1, ui->DateTimePicker2,
            ui->DateTimePicker3, ui->CheckBox1};
}

void TinputcicuForm2::setAcceptText(const QString& text)
{
    ui->BitBtn1->setText(text);
}

void TinputcicuForm2::setQuantityCaption(const QString& text)
{
    ui->Label11->setText(text);
}

QStringList TinputcicuForm2::outboundTypeWords()
{
    return {QStringLiteral("领取"), QStringLiteral("购进"), QStringLiteral("下级退回"),
            QStringLiteral("下发"), QStringLiteral("售出"), QStringLiteral("报废"),
            QStringLiteral("退回上级"), QStringLiteral("借苗"), QStringLiteral("归还")};
}

void TinputcicuForm2::FormCreate()
{
    ui->ComboBox1->setCurrentIndex(0);
    ui->ComboBox2->setCurrentIndex(0);
    ui->ComboBox4->setCurrentIndex(0);
    const QDate today = sysclock::today();
    ui->DateTimePicker1->setDate(today);
    ui->DateTimePicker2->setDate(today);
    ui->DateTimePicker3->setDate(today);
    yesOK = false;
    re = false;
}

void TinputcicuForm2::showEvent(QShowEvent* e)
{
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and must not read rcu1 again.
    if (!e->spontaneous())
        FormShow();
    QDialog::showEvent(e);
}

void TinputcicuForm2::FormShow()
{
    // Empty or non-numeric text gives 0.
    rcu1 = ui->Edit12->text().trimmed().toInt();
}

void TinputcicuForm2::CheckBox1Click()
{
    ui->Edit10->setText(ui->CheckBox1->isChecked() ? QStringLiteral("已收费") : QStringLiteral("-"));
}

void TinputcicuForm2::refuse(const QString& text, QWidget* focus)
{
    ui::info(this, text);
    // A disabled box cannot take the focus, so in that case the message stands alone.
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

bool TinputcicuForm2::deliveryFilled()
{
    if (ui->Edit15->currentText().trimmed().isEmpty()) {
        refuse(QStringLiteral("送货单位没有填!"), ui->Edit15);
        return false;
    }
    if (ui->Edit14->currentText().trimmed().isEmpty()) {
        refuse(QStringLiteral("送货人单位没有填!"), ui->Edit14);
        return false;
    }
    return true;
}

void TinputcicuForm2::BitBtn1Enter()
{
    // The result is not needed: on a missing entry refuse has already shown the message and sent
    // the focus from the button back to the empty box.
    deliveryFilled();
}

// Stops at the first bad entry, so one message appears at a time. QLineEdit clears its modified
// flag on setText, so values the caller loads into an edited row count as untouched: with re set,
// an old quantity of 0 passes until someone types in that box.
bool TinputcicuForm2::numbersAcceptable()
{
    // A new line is checked whole; an edited row only where the operator typed.
    auto checked = [this](const QLineEdit* e) { return !re || e->isModified(); };
    const QString name = ui->Edit1->currentText().trimmed();
    if (name.isEmpty() || name == QLatin1String("-")) {
        refuse(QStringLiteral("疫苗名称没有填!"), ui->Edit1);
        return false;
    }
    const QString batch = ui->Edit6->text().trimmed();
    // A disabled batch box is skipped, since the operator could not correct it. A lone "-" counts
    // as not filled, as with the name.
    if (ui->Edit6->isEnabled() && checked(ui->Edit6) && (batch.isEmpty() || batch == QLatin1String("-"))) {
        refuse(QStringLiteral("疫苗批号没有填!"), ui->Edit6);
        return false;
    }
    if (checked(ui->Edit9)) {
        int q = 0;
        const stockrules::Quantity read = stockrules::readQuantity(ui->Edit9->text(), &q);
        // Tested first because a number that is too large is not Whole either, and would otherwise
        // get the message about integers above 0.
        if (read == stockrules::Quantity::TooLarge) {
            refuse(stockrules::tooLargeText(labelName(ui->Label11)), ui->Edit9);
            return false;
        }
        if (read != stockrules::Quantity::Whole || q <= 0) {
            refuse(labelName(ui->Label11) + QStringLiteral("必须是大于0的整数!"), ui->Edit9);
            return false;
        }
    }
    // Each box is paired with the label that names it in the message; only validity matters here,
    // so the parsed value is not asked for.
    for (auto [edit, label] : {std::pair{ui->Edit17, ui->Label5}, std::pair{ui->Edit4, ui->Label6}}) {
        if (checked(edit) && !fields::readDecimal(edit->text(), nullptr)) {
            refuse(labelName(label) + QStringLiteral("不是有效的数字!"), edit);
            return false;
        }
    }
    if (checked(ui->Edit16) && !fields::readWhole(ui->Edit16->text(), nullptr)) {
        refuse(labelName(ui->Label14) + QStringLiteral("必须是整数!"), ui->Edit16);
        return false;
    }
    return true;
}

void TinputcicuForm2::BitBtn1Click()
{
    // A click or Enter does not move the focus onto the button, so its focus check runs here.
    if (!deliveryFilled() || !numbersAcceptable())
        return;
    // Set before accept, so code that reacts to the dialog closing already finds it true.
    yesOK = true;
    accept();
}

void TinputcicuForm2::BitBtn2Click()
{
    reject();
}
