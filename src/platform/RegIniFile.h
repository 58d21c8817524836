#pragma once
// The INI-style view of a registry key: sections are sub-keys of the key named at creation
// (an empty section is that key itself), idents are value names, and numbers and Booleans
// are stored as text ("42", "1"/"0"). Reads of a missing section or value give the default;
// a stored text that is not a number reads as the default too. Numbers stored as 32-bit
// values (written by other code) are read as well.
//
// Thread rules: as TRegistry.

#include "platform/Registry.h"

class TRegIniFile {
public:
    // Opens (creating) HKEY_CURRENT_USER\keyName.
    explicit TRegIniFile(const QString& keyName, TRegistryHive& hive = TRegistryHive::Default());

    QString FileName() const { return FKeyName; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    int32_t ReadInteger(const QString& section, const QString& ident, int32_t defaultValue) const;
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int32_t value);
    void WriteBool(const QString& section, const QString& ident, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSection(const QString& section) const; // the value names
    QStringList ReadSections() const;                      // the sub-keys
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);

private:
    QString SectionPath(const QString& section) const;

    TRegistryHive& FHive;
    QString FKeyName;
};
