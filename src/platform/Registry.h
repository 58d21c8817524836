#pragma once
// The registry object the callers know: a root key, one open key at a time, typed reads and
// writes of its values. Each write goes straight to the hive as one atomic step (see
// RegistryHive.h). Reading a value of another type, or a number that is missing, raises
// ERegistryException; a missing string reads as empty text.
//
// Key names: a name that begins with "\" is taken from the root key, any other from the open
// key (from the root when none is open). Trailing and doubled backslashes are ignored.
//
// Thread rules: one object per thread; objects on any threads may share a hive.

#include "platform/RegistryHive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

enum class TRegRootKey {
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS,
    HKEY_CURRENT_CONFIG,
};

// The kinds of data the callers tell apart; every other stored type reads as rdUnknown.
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString& message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

class TRegistry {
public:
    explicit TRegistry(TRegistryHive& hive = TRegistryHive::Default());

    TRegRootKey RootKey() const { return FRootKey; }
    void SetRootKey(TRegRootKey root); // closes the open key
    QString CurrentPath() const { return FCurrentPath; } // relative to the root key
    TRegistryHive& Hive() const { return FHive; }

    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key); // with its sub-keys
    bool KeyExists(const QString& key) const;
    bool HasSubKeys() const;
    QStringList GetKeyNames() const;   // of the open key, in name order
    QStringList GetValueNames() const; // of the open key, in the order they were written

    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    TRegDataType GetDataType(const QString& name) const; // rdUnknown when missing
    int GetDataSize(const QString& name) const;           // -1 when missing

    QString ReadString(const QString& name) const;
    int32_t ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const; // an integer value, non-zero is true
    QStringList ReadMultiString(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const; // empty when missing
    // Reads at most bufferSize bytes into buffer; returns the size read, 0 when missing;
    // raises when the value is larger or not binary.
    int ReadBinaryData(const QString& name, void* buffer, int bufferSize) const;

    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int32_t value);
    void WriteBool(const QString& name, bool value);
    void WriteMultiString(const QString& name, const QStringList& lines);
    void WriteBinaryData(const QString& name, const QByteArray& data);
    void WriteBinaryData(const QString& name, const void* buffer, int size);
    // Any other type, such as the empty REG_NONE (regNone) values of a file type's program list.
    void WriteTypedData(const QString& name, uint32_t type, const QByteArray& data);

private:
    QString HivePath(const QString& relative) const;
    QString Resolve(const QString& key) const; // relative to the root
    std::optional<TRegValue> Read(const QString& name) const;
    void Write(const TRegValue& value);
    [[noreturn]] static void ReadError(const QString& name);

    TRegistryHive& FHive;
    TRegRootKey FRootKey = TRegRootKey::HKEY_CURRENT_USER;
    QString FCurrentPath;
    bool FKeyOpen = false;
    bool FReadOnly = false;
};
