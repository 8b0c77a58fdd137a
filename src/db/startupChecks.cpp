// Checks of the start-up that keep the program away from a database it must not write:
// the key file, an existing file that is empty or read-only, a file that does not open with the
// key and a file without the users' table; none reads the whole file (a damaged page is found
// by the check in the background). Each stops the start-up with a text for the operator that
// names the file and the ways out; the file itself is never touched.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <sqlcipher/sqlite3.h>

#include "db/dataModuleUnit1.h"
#include "platform/failurewords.h"

namespace {

QString systemReason(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The two ways out for a database file that cannot be used as it stands.
QString waysOut()
{
    return QStringLiteral("把一个备份副本（备份文件夹中 datbak 文件夹里的 *fb.bak 文件，见设置“数据库备份路径”）"
                          "复制到这个位置，或者把这个文件移走以建立新的数据库，然后重新启动。");
}

// Whether the running user may write the file (errno kept in *why when not).
bool writable(const QString& path, int* why)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return true;
    *why = errno;
    return false;
}

}  // namespace

void TDataModule1::loadKeyForStart()
{
    const QString keyFile = keyFilePath();
    try {
        loadKey();
        return;
    } catch (const DbError& e) {
        if (!QFileInfo::exists(keyFile)) {
            if (QFileInfo::exists(databasePath()))
                throw StartupStop(QStringLiteral("数据库密钥文件 %1 不见了，没有它不能打开数据库 %2，也打不开它的备份副本。"
                                                 "请把本安装的密钥文件放回原处，然后重新启动。")
                                      .arg(native(keyFile), native(databasePath())));
            throw StartupStop(QStringLiteral("不能建立数据库密钥文件 %1（%2）。请让运行程序的用户可以写文件夹 %3，然后重新启动。")
                                  .arg(native(keyFile), e.message(), native(QFileInfo(keyFile).absolutePath())));
        }
        const int fd = ::open(QFile::encodeName(keyFile).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int why = errno;
            throw StartupStop(QStringLiteral("不能读取数据库密钥文件 %1：%2。请让运行程序的用户可以读这个文件，然后重新启动。")
                                  .arg(native(keyFile), systemReason(why)));
        }
        ::close(fd);
        throw StartupStop(QStringLiteral("数据库密钥文件 %1 里没有有效的密钥，不能打开数据库。请放回本安装原来的密钥文件，然后重新启动。")
                              .arg(native(keyFile)));
    }
}

void TDataModule1::refuseUnusableFile(const QString& dbPath)
{
    const QFileInfo file(dbPath);
    if (!file.exists())
        return;
    if (file.size() == 0)
        throw StartupStop(QStringLiteral("数据库文件 %1 是空文件（0 字节），程序没有使用它，也没有改动它。请").arg(native(dbPath))
                          + waysOut());
    int why = 0;
    const QString folder = file.absolutePath();
    // The engine needs the folder as well, for its journal beside the file.
    if (!writable(dbPath, &why) || !writable(folder, &why))
        throw StartupStop(QStringLiteral("数据库文件 %1 不能写入（%2），程序不能保存任何数据。"
                                         "请让运行程序的用户可以写这个文件和文件夹 %3，然后重新启动。")
                              .arg(native(dbPath), systemReason(why), native(folder)));
}

void TDataModule1::connectForStart()
{
    const QString path = databasePath();
    try {
        connect();
    } catch (const DbError& e) {
        // Another program holding the file is no sign of damage: the file is sound once it lets go.
        if (failurewords::kindOf(e.message()) == failurewords::Kind::Busy)
            throw StartupStop(QStringLiteral("数据库文件 %1 正被其他程序使用（%2），程序没有改动它。"
                                             "请关闭使用它的程序，然后重新启动。")
                                  .arg(native(path), e.message()));
        throw StartupStop(QStringLiteral("数据库文件 %1 不能用本安装的密钥文件 %2 打开（%3）：它已损坏、不是本系统的数据库，"
                                         "或者属于另一个密钥文件。程序没有改动它。请放回与它配套的密钥文件，或者")
                              .arg(native(path), native(keyFilePath()), e.message())
                          + waysOut());
    }
    if (sqlite3_db_readonly(db_.handle(), "main") == 1)
        throw StartupStop(QStringLiteral("数据库文件 %1 只能读不能写，程序不能保存任何数据。"
                                         "请让运行程序的用户可以写这个文件和它的文件夹，然后重新启动。")
                              .arg(native(path)));
    // The engine's full check reads the whole file; it runs in the background once the main window
    // is shown, on a snapshot of the file (backupUnit), so that the start does not wait for it.
    // The users' table is made by the first start only; without it the file is no database of this system.
    const ResultSet users = db_.query(
        QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)='wordpass'"));
    if (users.value(0, 0).toLongLong() == 0)
        throw StartupStop(QStringLiteral("数据库文件 %1 缺少用户表 WORDPASS，不是本系统完整的数据库，程序没有使用它，也没有改动它。请")
                              .arg(native(path))
                          + waysOut());
}
