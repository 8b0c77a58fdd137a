/*
 * Fills a table with the .bak files of the backup folder once, at construction, and restores the
 * file of the selected row. The name in the first column is the only link to the file: the restore
 * puts it behind the same folder that was listed, so both steps must derive the folder from
 * Fdatdir alike.
 */
#include "app/rendataUnit1.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>

#include "common/dialoglook.h"
#include "db/backupUnit.h"
#include "platform/dateformats.h"
#include "platform/ui.h"
#include "ui_rendataUnit1.h"

TrendataForm1::TrendataForm1(const QString& datdir, QWidget* parent)
    : QDialog(parent), ui(new Ui::TrendataForm1), Fdatdir(datdir)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setFixedSize(554, 306);

    int col = 0;
    for (int w : {250, 110, 150})
        ui->ListView1->horizontalHeader()->resizeSection(col++, w);
    ui->ListView1->verticalHeader()->setDefaultSectionSize(ui->ListView1->fontMetrics().height() + 6);

    connect(ui->NewSpeedButton1, &QToolButton::clicked, this, &TrendataForm1::NewSpeedButton1Click);
    connect(ui->NewSpeedButton2, &QToolButton::clicked, this, &TrendataForm1::NewSpeedButton2Click);
    FormCreate();
}

TrendataForm1::~TrendataForm1() = default;

void TrendataForm1::FormCreate()
{
    listBackupFiles(backup::backupFolder(Fdatdir), QStringLiteral(".bak"));
}

void TrendataForm1::listBackupFiles(const QString& folder, const QString& ext)
{
    // Rows are added below those already present and nothing is cleared, so another call extends
    // the list.
    for (const QFileInfo& fi : backup::listBackupFiles(folder, ext)) {
        const int row = ui->ListView1->rowCount();
        ui->ListView1->insertRow(row);
        ui->ListView1->setItem(row, 0, new QTableWidgetItem(fi.fileName()));
        ui->ListView1->setItem(row, 1,
                               new QTableWidgetItem(dateformats::dateText(backup::fileTimeToDateTime(fi).date())));
        ui->ListView1->setItem(row, 2, new QTableWidgetItem(QString()));
    }
}

void TrendataForm1::NewSpeedButton1Click()
{
    // selectedRows counts a row only when all its cells are selected; with none the click does
    // nothing.
    const QModelIndexList rows = ui->ListView1->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QString file = ui->ListView1->item(rows.first().row(), 0)->text();
    try {
        // Both handlers tell the operator that the current database is unchanged, so
        // restoreDatabase has to keep to that whenever it throws one of these errors.
        backup::restoreDatabase(backup::backupFolder(Fdatdir) + file);
    } catch (const backup::UnusableCopyError&) {
        ui::info(this, QStringLiteral("这个备份文件不能用本系统的数据库密钥打开，或者已经损坏，不能恢复！当前数据库没有改变。"));
    } catch (const backup::BackupError& e) {
        ui::failed(this, QStringLiteral("恢复数据库失败，当前数据库没有改变"), e.message());
    }
}

void TrendataForm1::NewSpeedButton2Click() { close(); }

void TrendataForm1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}
