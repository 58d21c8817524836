/*
 * Turns each section and ident pair into a key path and a value name in the shared hive, and
 * passes the call straight on. Nothing is cached here, so a read asks the hive afresh. Paths are
 * built in SectionPath alone, while integers and Booleans are written through WriteString and
 * parsed back from text when read.
 */
#include "platform/RegIniFile.h"

TRegIniFile::TRegIniFile(const QString& keyName, TRegistryHive& hive) : FHive(hive), FKeyName(keyName)
{
    // An empty section stands for the base key, so the key itself is created here. If it already
    // exists, the hive file is not rewritten.
    FHive.CreateKey(SectionPath(QString()));
}

QString TRegIniFile::SectionPath(const QString& section) const
{
    // With FKeyName "Software\BROX", section "Main" gives HKEY_CURRENT_USER\Software\BROX\Main.
    QString path = QStringLiteral("HKEY_CURRENT_USER\\") + FKeyName;
    if (!section.isEmpty())
        path += QLatin1Char('\\') + section;
    return CanonicalRegKeyPath(path);
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const auto value = FHive.Value(SectionPath(section), ident);
    if (!value)
        return defaultValue;
    // The default covers only a missing value; a value of a non-text type raises instead.
    if (value->Type != regSz && value->Type != regExpandSz)
        throw ERegistryException(QStringLiteral("Неверный тип данных для «%1»").arg(ident));
    return value->Text();
}

int32_t TRegIniFile::ReadInteger(const QString& section, const QString& ident, int32_t defaultValue) const
{
    const auto value = FHive.Value(SectionPath(section), ident);
    if (!value)
        return defaultValue;
    // A dword whose data is not 4 bytes long falls through to the type check below and raises.
    if (value->Type == regDword && value->Data.size() == 4)
        return int32_t(value->Number());
    if (value->Type != regSz && value->Type != regExpandSz)
        throw ERegistryException(QStringLiteral("Неверный тип данных для «%1»").arg(ident));
    bool ok = false;
    // Decimal only: " 42 " gives 42, while "0x2A" and "2147483648" (over the 32-bit range) fail to
    // convert and give the default.
    const int32_t number = value->Text().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

bool TRegIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // The default travels as 1 or 0, so a missing value or a text such as "true" gives it back
    // unchanged; "2" reads as true.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    if (!FHive.SetValue(SectionPath(section), TRegValue::String(ident, value)))
        throw ERegistryException(QStringLiteral("Не удалось записать данные «%1»").arg(ident));
}

void TRegIniFile::WriteInteger(const QString& section, const QString& ident, int32_t value)
{
    WriteString(section, ident, QString::number(value));
}

void TRegIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TRegIniFile::SectionExists(const QString& section) const
{
    return FHive.KeyExists(SectionPath(section));
}

bool TRegIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return FHive.Value(SectionPath(section), ident).has_value();
}

QStringList TRegIniFile::ReadSection(const QString& section) const
{
    return FHive.ValueNames(SectionPath(section));
}

QStringList TRegIniFile::ReadSections() const
{
    return FHive.SubKeyNames(SectionPath(QString()));
}

void TRegIniFile::EraseSection(const QString& section)
{
    // An empty section would resolve to the base key and delete it with all its sections, so it is
    // ignored.
    if (!section.isEmpty())
        FHive.DeleteKey(SectionPath(section));
}

void TRegIniFile::DeleteKey(const QString& section, const QString& ident)
{
    // Removes one value, not a key; nothing tells the caller whether it was there.
    FHive.DeleteValue(SectionPath(section), ident);
}
