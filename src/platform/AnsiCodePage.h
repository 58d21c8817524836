#pragma once
// The system's single-byte "ANSI" code page, which Windows keeps per machine and we keep as a
// setting (default windows-1251). Old stored texts without a byte-order mark, version 4 .reg
// files and M3U play lists are in this code page.
//
// Thread rules: the current code page may be read from any thread; set it on the main thread
// before workers start.

#include <QByteArray>
#include <QString>

namespace AnsiCodePage {

// The name of the code page in use, as QStringConverter knows it ("windows-1251").
QString Name();

// Selects another code page; returns false (and keeps the current one) for a name that
// Qt cannot convert.
bool SetName(const QString& name);

QString ToUnicode(const QByteArray& bytes);
QString ToUnicode(const char* bytes, qsizetype size);

// Characters the code page lacks become '?', as the Windows conversion does.
QByteArray FromUnicode(const QString& text);

} // namespace AnsiCodePage
