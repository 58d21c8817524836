#pragma once
// The fuzz input as a file the tag core can open by name: an in-memory file, reached through
// its descriptor's path, so no disk is touched.

#include "PackedFileName.h"

#include <QByteArray>
#include <QString>
#include <sys/mman.h>
#include <unistd.h>

class TFuzzFile {
public:
    TFuzzFile(const uint8_t* Data, size_t Size)
    {
        FDescriptor = memfd_create("plexor-fuzz", 0);
        if (FDescriptor >= 0 && Size > 0 && write(FDescriptor, Data, Size) != ssize_t(Size)) {
            close(FDescriptor);
            FDescriptor = -1;
        }
    }
    ~TFuzzFile()
    {
        if (FDescriptor >= 0)
            close(FDescriptor);
    }
    QByteArray Name() const { return PackFileName(QStringLiteral("/proc/self/fd/%1").arg(FDescriptor)); }
    bool IsOpen() const { return FDescriptor >= 0; }

private:
    int FDescriptor = -1;
};
