#pragma once
// The skin chooser: lists the skin files, stores the pick and attaches it at once.
#include <QDialog>
#include <QListWidget>
#include <QString>
#include <memory>


// A list that tells when the keys moved its selection (a click says so itself).
class TSkinListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
signals:
    void keyMoved();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

namespace Ui {
class TstyForm1;
}

class TstyForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TstyForm1(QWidget* parent = nullptr);
    ~TstyForm1() override;

    QString mypath;  // the program folder

    void FormCreate();
    void ListBox1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TstyForm1> ui;
};
