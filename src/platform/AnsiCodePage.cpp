#include "platform/AnsiCodePage.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QMutex& NameLock()
{
    static QMutex lock;
    return lock;
}

QString& CurrentName()
{
    static QString name = QStringLiteral("windows-1251");
    return name;
}

} // namespace

namespace AnsiCodePage {

QString Name()
{
    QMutexLocker locker(&NameLock());
    return CurrentName();
}

bool SetName(const QString& name)
{
    QStringDecoder probe(name.toLatin1().constData());
    if (!probe.isValid())
        return false;
    QMutexLocker locker(&NameLock());
    CurrentName() = name;
    return true;
}

QString ToUnicode(const char* bytes, qsizetype size)
{
    QStringDecoder decoder(Name().toLatin1().constData());
    return decoder.decode(QByteArrayView(bytes, size));
}

QString ToUnicode(const QByteArray& bytes)
{
    return ToUnicode(bytes.constData(), bytes.size());
}

QByteArray FromUnicode(const QString& text)
{
    QStringEncoder encoder(Name().toLatin1().constData(), QStringConverter::Flag::Default);
    QByteArray out = encoder.encode(text);
    // The converter puts its own substitute (0x1A) for a character the code page lacks; the
    // system's is '?'. In a single-byte code page byte i stands for code point i.
    const QList<uint> points = text.toUcs4();
    if (out.size() == points.size()) {
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out.at(i) == '\x1A' && points.at(i) != 0x1A)
                out[i] = '?';
        }
    }
    return out;
}

} // namespace AnsiCodePage
