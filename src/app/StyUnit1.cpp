/*
 * Lists the *.she files of the skinshe folder and applies a pick at once. An entry shows the base
 * name and carries the absolute path in Qt::UserRole. Clicks and key moves both end in
 * ListBox1Click, which stores that path in the settings and hands it to SkinH::AttachSkin; BitBtn1
 * just closes the dialog.
 */
#include "app/StyUnit1.h"

#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <exception>

#include "app/SkinH.h"
#include "common/dialoglook.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/ui.h"
#include "ui_StyUnit1.h"

void TSkinListBox::keyPressEvent(QKeyEvent* e)
{
    // Comparing the row before and after the base class has handled the key keeps keys that move
    // nothing, such as End on the last row, from counting as a pick.
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    if (currentRow() != before)
        emit keyMoved();
}

TstyForm1::TstyForm1(QWidget* parent) : QDialog(parent), ui(new Ui::TstyForm1)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 11);
    dialoglook::fixFrame(this);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TstyForm1::BitBtn1Click);
    // A click picks, and so does moving the selection with the keys; the entry that the list
    // makes current when it takes the focus is no pick.
    connect(ui->ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ui->ListBox1, &TSkinListBox::keyMoved, this, &TstyForm1::ListBox1Click);
    FormCreate();
}

TstyForm1::~TstyForm1() = default;

void TstyForm1::FormCreate()
{
    mypath = ProgramDir;
    ui->ListBox1->clear();
    const QDir dir(ProgramDir + QStringLiteral("skinshe"));
    // A missing folder is treated like an empty one, so both end in the same message.
    const QFileInfoList files =
        dir.exists() ? dir.entryInfoList({QStringLiteral("*.she")}, QDir::Files, QDir::Name) : QFileInfoList();
    if (files.isEmpty()) {
        ui::info(this, QStringLiteral("没找到皮肤文件！"));
        return;
    }
    const QSignalBlocker quiet(ui->ListBox1);
    for (const QFileInfo& f : files) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(f.completeBaseName(), ui->ListBox1);
        item->setData(Qt::UserRole, f.absoluteFilePath());
    }
}

void TstyForm1::ListBox1Click()
{
    const QListWidgetItem* item = ui->ListBox1->currentItem();
    if (!item)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    // The pick is stored first and so is kept even when no engine is loaded, in which case
    // AttachSkin returns silently.
    settings::update(this, [&](TMyIniFile& ini) { settings::writeStystrshe(ini, path); });
    SkinH::AttachSkin(path, DataModule1 ? DataModule1->keyText() : QString());
}

void TstyForm1::BitBtn1Click() { close(); }

void TstyForm1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}
