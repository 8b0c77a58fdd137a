#pragma once
// Adds or edits one category or vaccine type; the caller presets the boxes and writes the database.
#include <memory>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace Ui {
class TztypeaddForm1;
}

class TztypeaddForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TztypeaddForm1(QWidget* parent = nullptr);
    ~TztypeaddForm1() override;

    // The boxes by column; each has the caption of the same number.
    enum Field { Cname = 1, Clindex, Bazu, Baoyin, Bianho, Jingjian, Binjian, Ningsojian, Sofeibozun };
    QString text(Field f) const;
    void setText(Field f, const QString& text);
    QString caption(Field f) const;
    void setCaption(Field f, const QString& text);
    void setAcceptText(const QString& text);

    void BitBtn2Click();

private:
    QLineEdit* box(Field f) const;
    QLabel* label(Field f) const;

    std::unique_ptr<Ui::TztypeaddForm1> ui;
};
