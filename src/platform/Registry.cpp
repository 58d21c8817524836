/*
 * Keeps a position in the hive (a root key, a path below it and two flags) and turns every call
 * into a hive call on a full path. Names pass through Resolve, which applies the open key, and
 * then HivePath, which adds the root's name. The open key is only a remembered path, not a handle:
 * if it is deleted elsewhere, reads find nothing and the next write creates it again. Typed reads
 * fetch through Read and check the stored type themselves; typed writes end in Write, which turns
 * a refusal or a failed save into an exception.
 */
#include "platform/Registry.h"

#include <cstring>

// The base class gets the message as UTF-8 for what(); FMessage keeps the QString for Message().
ERegistryException::ERegistryException(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message)
{
}

TRegistry::TRegistry(TRegistryHive& hive) : FHive(hive) {}

void TRegistry::SetRootKey(TRegRootKey root)
{
    // FCurrentPath is relative to the root key, so keeping it would silently point at the same
    // path under the new root.
    CloseKey();
    FRootKey = root;
}

QString TRegistry::HivePath(const QString& relative) const
{
    // Indexed by the value of TRegRootKey, so the order here must match the order of the
    // enumeration.
    static const char* const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
    return CanonicalRegKeyPath(QLatin1String(names[int(FRootKey)]) + QLatin1Char('\\') + relative);
}

QString TRegistry::Resolve(const QString& key) const
{
    // With "Software\BROX" open, "Fonts" gives "Software\BROX\Fonts" and "\Fonts" gives "Fonts".
    QStringList parts = SplitRegPath(key);
    if (!key.startsWith(QLatin1Char('\\')) && FKeyOpen)
        parts = SplitRegPath(FCurrentPath) + parts;
    return parts.join(QLatin1Char('\\'));
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = Resolve(key);
    // The state below changes only after success, so a failed open leaves the previous key open
    // with its read-only flag.
    if (canCreate ? !FHive.CreateKey(HivePath(path)) : !FHive.KeyExists(HivePath(path)))
        return false;
    FCurrentPath = path;
    FKeyOpen = true;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    if (!OpenKey(key, false))
        return false;
    // Must follow OpenKey, which clears the flag.
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentPath.clear();
    FKeyOpen = false;
    FReadOnly = false;
}

bool TRegistry::CreateKey(const QString& key)
{
    // The open key stays as it was; the new key is not entered.
    return FHive.CreateKey(HivePath(Resolve(key)));
}

bool TRegistry::DeleteKey(const QString& key)
{
    const QString path = Resolve(key);
    // Reached by "\" or by an empty name with no key open. With a key open, an empty name means
    // that key itself, which is then deleted.
    if (SplitRegPath(path).isEmpty())
        return false; // never the root key itself
    return FHive.DeleteKey(HivePath(path));
}

bool TRegistry::KeyExists(const QString& key) const
{
    return FHive.KeyExists(HivePath(Resolve(key)));
}

bool TRegistry::HasSubKeys() const
{
    return !GetKeyNames().isEmpty();
}

QStringList TRegistry::GetKeyNames() const
{
    return FHive.SubKeyNames(HivePath(FCurrentPath));
}

QStringList TRegistry::GetValueNames() const
{
    return FHive.ValueNames(HivePath(FCurrentPath));
}

std::optional<TRegValue> TRegistry::Read(const QString& name) const
{
    return FHive.Value(HivePath(FCurrentPath), name);
}

void TRegistry::ReadError(const QString& name)
{
    // Never returns, so callers go on to use the value right after the check without an else
    // branch.
    throw ERegistryException(QStringLiteral("Неверный тип данных для «%1»").arg(name));
}

bool TRegistry::ValueExists(const QString& name) const
{
    return Read(name).has_value();
}

bool TRegistry::DeleteValue(const QString& name)
{
    // A read-only key gives false here, where Write raises.
    return !FReadOnly && FHive.DeleteValue(HivePath(FCurrentPath), name);
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    const auto value = Read(name);
    if (!value)
        return TRegDataType::rdUnknown;
    // Multi-strings and regNone values exist but still give rdUnknown, so use ValueExists to tell
    // them from a missing value.
    switch (value->Type) {
    case regSz:
        return TRegDataType::rdString;
    case regExpandSz:
        return TRegDataType::rdExpandString;
    case regDword:
        return TRegDataType::rdInteger;
    case regBinary:
        return TRegDataType::rdBinary;
    default:
        return TRegDataType::rdUnknown;
    }
}

int TRegistry::GetDataSize(const QString& name) const
{
    const auto value = Read(name);
    // Counts the stored bytes, not characters: a number written by WriteInteger gives 4.
    return value ? int(value->Data.size()) : -1;
}

QString TRegistry::ReadString(const QString& name) const
{
    const auto value = Read(name);
    if (!value)
        return QString();
    if (value->Type != regSz && value->Type != regExpandSz)
        ReadError(name);
    return value->Text();
}

int32_t TRegistry::ReadInteger(const QString& name) const
{
    const auto value = Read(name);
    // Any integer could be a real value, so a missing one has to raise rather than return some
    // number.
    if (!value)
        throw ERegistryException(QStringLiteral("Не удалось прочитать данные «%1»").arg(name));
    if (value->Type != regDword || value->Data.size() != 4)
        ReadError(name);
    // Undoes the unsigned cast in WriteInteger: -1 is stored as ffffffff and comes back as -1.
    return int32_t(value->Number());
}

bool TRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

QStringList TRegistry::ReadMultiString(const QString& name) const
{
    const auto value = Read(name);
    if (!value)
        return QStringList();
    if (value->Type != regMultiSz)
        ReadError(name);
    return value->Lines();
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const
{
    const auto value = Read(name);
    if (!value)
        return QByteArray();
    // regNone data is raw bytes as well, so it is accepted along with regBinary.
    if (value->Type != regBinary && value->Type != regNone)
        ReadError(name);
    return value->Data;
}

int TRegistry::ReadBinaryData(const QString& name, void* buffer, int bufferSize) const
{
    const QByteArray data = ReadBinaryData(name);
    // Checked before the copy, so the buffer is untouched when this raises.
    if (data.size() > bufferSize)
        ReadError(name);
    // With no data the buffer is not used at all, and bytes past the returned size keep their old
    // contents.
    if (!data.isEmpty())
        std::memcpy(buffer, data.constData(), size_t(data.size()));
    return int(data.size());
}

void TRegistry::Write(const TRegValue& value)
{
    // The read-only test comes first, so a refused write never reaches the hive or its file lock.
    if (FReadOnly || !FHive.SetValue(HivePath(FCurrentPath), value))
        throw ERegistryException(QStringLiteral("Не удалось записать данные «%1»").arg(value.Name));
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    Write(TRegValue::String(name, value));
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    Write(TRegValue::String(name, value, regExpandSz));
}

void TRegistry::WriteInteger(const QString& name, int32_t value)
{
    Write(TRegValue::Dword(name, uint32_t(value)));
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    // Stored as a 32-bit number, not as the text that TRegIniFile writes.
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteMultiString(const QString& name, const QStringList& lines)
{
    Write(TRegValue::MultiString(name, lines));
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& data)
{
    Write(TRegValue::Binary(name, data));
}

void TRegistry::WriteBinaryData(const QString& name, const void* buffer, int size)
{
    // The bytes are copied, so the caller may reuse the buffer afterwards. The size must not be
    // negative, as QByteArray would then look for a terminating zero.
    WriteBinaryData(name, QByteArray(static_cast<const char*>(buffer), size));
}

void TRegistry::WriteTypedData(const QString& name, uint32_t type, const QByteArray& data)
{
    Write(TRegValue::Binary(name, data, type));
}
