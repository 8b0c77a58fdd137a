#pragma once
// The restore window: lists the automatic copies of the backup folder and copies the chosen
// one over the working database.
#include <QDialog>
#include <QString>
#include <memory>


namespace Ui {
class TrendataForm1;
}

class TrendataForm1 : public QDialog {
    Q_OBJECT
public:
    // datdir: the backup root (the main window's Fdatdir), ending in "/".
    explicit TrendataForm1(const QString& datdir, QWidget* parent = nullptr);
    ~TrendataForm1() override;

    // One row per file of folder with the extension: name, creation date, remark.
    void listBackupFiles(const QString& folder, const QString& ext);

public slots:
    void NewSpeedButton1Click();
    void NewSpeedButton2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TrendataForm1> ui;
    QString Fdatdir;
};
