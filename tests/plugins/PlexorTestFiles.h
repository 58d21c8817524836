#pragma once
// Small helpers of the tag-core tests: files with given bytes in a temporary folder, named by
// their packed names as the plug-in passes them around.

#include "PackedFileName.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TTestFolder {
public:
    QString Path(const QString& Name) const { return FDir.filePath(Name); }

    // Writes Bytes to Name and returns the packed name.
    QByteArray Write(const QString& Name, const QByteArray& Bytes) const
    {
        QFile file(Path(Name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return PackFileName(Path(Name));
    }

    static QByteArray Contents(const QByteArray& PackedName)
    {
        QFile file(UnpackFileName(PackedName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir FDir;
};

// Bytes that stand for audio data: no "TAG", "ID3" or frame sync inside.
inline QByteArray FillerBytes(int Size, char Seed = 'a')
{
    QByteArray out(Size, '\0');
    for (int i = 0; i < Size; ++i)
        out[i] = char('a' + (Seed + i * 7) % 26);
    return out;
}
