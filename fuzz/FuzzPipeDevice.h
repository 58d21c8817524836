#pragma once
// A pipe-like device over fixed bytes for the fuzz targets: sequential, so readers cannot
// check counts against a size and must read item by item.
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

class PipeDevice : public QIODevice
{
public:
    explicit PipeDevice(const QByteArray& data) : FData(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return FData.size() - FAt + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, FData.size() - FAt);
        if (n <= 0)
            return 0;
        std::memcpy(data, FData.constData() + FAt, size_t(n));
        FAt += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FAt = 0;
};
