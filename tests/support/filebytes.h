#pragma once
// Whole-file reads and writes for tests that check the bytes a file holds.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace filebytes {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace filebytes
