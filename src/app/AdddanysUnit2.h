#pragma once
// The contact dialog "添加来往人员": adds contacts to danweiname itself, one per press of "添加";
// in edit mode (re) it only says that "修改" was pressed (reOK) and the caller stores the row.
#include <memory>

#include <QDialog>
#include <QString>
#include <QVariant>

class QKeyEvent;

namespace Ui {
class TAdddanysForm2;
}

class TAdddanysForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TAdddanysForm2(QWidget* parent = nullptr);
    ~TAdddanysForm2() override;

    bool re = false;    // edit mode, set by the caller
    bool reOK = false;  // the accept button was pressed in edit mode

    // One danweiname row as the boxes show it.
    struct Contact {
        QString cname;
        QString danweiName;
        QString tifai;
        QString sotifai;
        QString QQ;
        QString Email;
        int stype = 0;
        QString yindex;
        QString bazu;
        bool yesxian = false;
    };
    void setContact(const Contact& c);
    Contact contact() const;
    // The text of "排序：".
    void setOrderText(const QString& text);
    void setAcceptText(const QString& text);

    // The order index of "排序：": null when the box is empty.
    QVariant yindexValue() const;
    // 1 when "不需要现金交易" is checked, else 0.
    int yesxianValue() const;

    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();
    // Takes over the order index of the first unit whose name holds the typed text.
    void Edit2Exit();
    // The level is chosen from the list only; true when the key was swallowed.
    bool ComboBox1KeyPress(QKeyEvent* e);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void addContact();

    std::unique_ptr<Ui::TAdddanysForm2> ui;
};
