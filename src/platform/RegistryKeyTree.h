#pragma once
// The in-memory form of registry keys and values, shared by the hive and the .reg text reader
// and writer. A key holds its values in the order they were first written and its sub-keys
// ordered by case-folded name (the order in which the registry lists them). Key and value
// names compare without case and keep the case they were first created with.
//
// Data is kept as Windows keeps it: strings as UTF-16LE with a terminating zero, numbers
// little-endian. Not thread-safe by itself; the hive guards its tree.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QHash>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Value types, numbered as Windows numbers them (they appear as hex(N) in .reg text).
enum TRegValueType : uint32_t {
    regNone = 0,
    regSz = 1,
    regExpandSz = 2,
    regBinary = 3,
    regDword = 4,
    regMultiSz = 7,
    regQword = 11,
};

struct TRegValue {
    QString Name; // empty: the key's default value
    uint32_t Type = regNone;
    QByteArray Data;

    static TRegValue String(const QString& name, const QString& text, uint32_t type = regSz);
    static TRegValue MultiString(const QString& name, const QStringList& lines);
    static TRegValue Dword(const QString& name, uint32_t number);
    static TRegValue Binary(const QString& name, const QByteArray& bytes, uint32_t type = regBinary);

    // The text of a string value up to its first zero (any type is read as UTF-16LE).
    QString Text() const;
    QStringList Lines() const;
    uint32_t Number() const; // the first four bytes, little-endian (0 when shorter)
};

QByteArray EncodeRegText(const QString& text); // UTF-16LE with the terminating zero

// Splits "A\\B\\C" into its parts; empty parts (doubled or trailing backslashes) are dropped.
QStringList SplitRegPath(const QString& path);

// How deep keys may nest below a root key, as Windows bounds it. Deeper paths are refused by
// the text reader and by every write, so nothing that walks the tree can run out of stack.
constexpr int MaxRegKeyDepth = 512;
// True when a canonical path (its first part the root key) lies deeper than MaxRegKeyDepth.
bool RegPathTooDeep(const QStringList& parts);
QString RegPathTooDeepMessage();

class TRegKey {
public:
    explicit TRegKey(QString name = QString());
    TRegKey(const TRegKey& other);
    TRegKey(TRegKey&&) = default;
    TRegKey& operator=(const TRegKey& other);
    TRegKey& operator=(TRegKey&&) = default;

    const QString& Name() const { return FName; }

    TRegKey* Child(const QString& name) const;
    TRegKey& AddChild(const QString& name); // existing one when present
    bool RemoveChild(const QString& name);
    QStringList ChildNames() const;
    bool HasChildren() const { return !FChildren.empty(); }

    // Walks a path of parts below this key; nullptr when a part is missing.
    TRegKey* Find(const QStringList& parts) const;
    TRegKey& FindOrCreate(const QStringList& parts);
    bool Remove(const QStringList& parts); // removes the last part with its sub-tree

    const TRegValue* Value(const QString& name) const;
    void SetValue(const TRegValue& value);
    bool RemoveValue(const QString& name);
    const std::vector<TRegValue>& Values() const { return FValues; }
    QStringList ValueNames() const;

    template <typename Fn> void ForEachChild(Fn&& fn) const
    {
        for (const auto& [folded, child] : FChildren)
            fn(*child);
    }

private:
    static QString Fold(const QString& name) { return name.toCaseFolded(); }

    void ReindexValuesFrom(size_t first);

    QString FName;
    std::vector<TRegValue> FValues;
    // Case-folded value name -> position in FValues: a key with many values finds each at once.
    QHash<QString, size_t> FValueIndex;
    std::map<QString, std::unique_ptr<TRegKey>> FChildren;
};

// A key path with its root named in full ("HKCU\x" gives "HKEY_CURRENT_USER\x"), empty parts
// dropped. The per-user hive keeps the classes root where Windows keeps a user's own classes,
// so "HKEY_CLASSES_ROOT\.dkb" becomes "HKEY_CURRENT_USER\Software\Classes\.dkb". Empty when
// the path does not begin with a known root.
QString CanonicalRegKeyPath(const QString& path);
