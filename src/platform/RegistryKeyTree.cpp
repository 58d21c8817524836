/*
 * Builds registry values as raw bytes, reads them back, and keeps them in a tree of keys. Each key
 * owns its children through a map under their case-folded names, and holds its values in a vector
 * with a hash from folded name to position. Lookups go through the folded name, while listings
 * return the names as first written. Every insertion or removal of a value has to keep vector and
 * hash in step. A text path is made canonical and split into parts first, and the parts then drive
 * the walk down the tree.
 */
#include "platform/RegistryKeyTree.h"

#include <QtEndian>

// The terminating zero is part of the data, so "AB" gives six bytes (41 00 42 00 00 00) and an
// empty text gives two.
QByteArray EncodeRegText(const QString& text)
{
    QByteArray bytes;
    bytes.resize((text.size() + 1) * 2);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<uint16_t>(text.at(i).unicode(), out + i * 2);
    qToLittleEndian<uint16_t>(0, out + text.size() * 2);
    return bytes;
}

TRegValue TRegValue::String(const QString& name, const QString& text, uint32_t type)
{
    return TRegValue{name, type, EncodeRegText(text)};
}

// Each line carries its own zero and EncodeRegText adds the one that closes the list: {"a", "b"}
// is stored as a, 0, b, 0, 0, ten bytes in all.
TRegValue TRegValue::MultiString(const QString& name, const QStringList& lines)
{
    QString joined;
    for (const QString& line : lines)
        joined += line + QChar(0);
    return TRegValue{name, regMultiSz, EncodeRegText(joined)};
}

TRegValue TRegValue::Dword(const QString& name, uint32_t number)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<uint32_t>(number, bytes.data());
    return TRegValue{name, regDword, bytes};
}

TRegValue TRegValue::Binary(const QString& name, const QByteArray& bytes, uint32_t type)
{
    return TRegValue{name, type, bytes};
}

// Zeros are kept for the callers to interpret. The loop needs a whole pair of bytes, so an odd
// last byte is dropped: five bytes give two characters.
static QString DecodeUtf16(const QByteArray& data)
{
    QString text;
    text.reserve(data.size() / 2);
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(qFromLittleEndian<uint16_t>(data.constData() + i)));
    return text;
}

// Data without a zero is taken whole, so a value stored without its terminator still reads fully.
QString TRegValue::Text() const
{
    const QString all = DecodeUtf16(Data);
    const qsizetype end = all.indexOf(QChar(0));
    return end < 0 ? all : all.left(end);
}

// Splitting a, 0, b, 0, 0 gives "a", "b", "", "", and the two empty tails are removed. An empty
// line in the middle survives, but empty lines at the end of a list do not come back.
QStringList TRegValue::Lines() const
{
    QStringList lines = DecodeUtf16(Data).split(QChar(0));
    // The list ends with an empty string and the terminating zero of the whole value.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

uint32_t TRegValue::Number() const
{
    return Data.size() >= 4 ? qFromLittleEndian<uint32_t>(Data.constData()) : 0;
}

QStringList SplitRegPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

TRegKey::TRegKey(QString name) : FName(std::move(name)) {}

// The root key is one of the parts but does not count as a level, hence the extra one: 513 parts
// pass and 514 are refused.
bool RegPathTooDeep(const QStringList& parts)
{
    return parts.size() > MaxRegKeyDepth + 1;
}

QString RegPathTooDeepMessage()
{
    return QStringLiteral("раздел вложен глубже %1 уровней").arg(MaxRegKeyDepth);
}

// The children are held by unique_ptr, so each sub-tree is copied recursively and the copy shares
// no key with the source. The value index can be copied as it is because it stores positions, not
// pointers.
TRegKey::TRegKey(const TRegKey& other) : FName(other.FName), FValues(other.FValues), FValueIndex(other.FValueIndex)
{
    for (const auto& [folded, child] : other.FChildren)
        FChildren.emplace(folded, std::make_unique<TRegKey>(*child));
}

// The full copy is finished before this key gives up its old content, so a key may be assigned
// from one of its own descendants.
TRegKey& TRegKey::operator=(const TRegKey& other)
{
    if (this != &other)
        *this = TRegKey(other);
    return *this;
}

TRegKey* TRegKey::Child(const QString& name) const
{
    const auto it = FChildren.find(Fold(name));
    return it == FChildren.end() ? nullptr : it->second.get();
}

// Indexing the map leaves an empty slot for a new name, which is filled at once. The other methods
// dereference children without a check, so no slot may stay null.
TRegKey& TRegKey::AddChild(const QString& name)
{
    auto& slot = FChildren[Fold(name)];
    if (!slot)
        slot = std::make_unique<TRegKey>(name);
    return *slot;
}

bool TRegKey::RemoveChild(const QString& name)
{
    return FChildren.erase(Fold(name)) > 0;
}

QStringList TRegKey::ChildNames() const
{
    QStringList names;
    for (const auto& [folded, child] : FChildren)
        names.append(child->FName);
    return names;
}

// An empty path yields this key itself. The returned pointer lasts until that key or one above it
// is removed or assigned over.
TRegKey* TRegKey::Find(const QStringList& parts) const
{
    const TRegKey* key = this;
    for (const QString& part : parts) {
        key = key->Child(part);
        if (!key)
            return nullptr;
    }
    return const_cast<TRegKey*>(key);
}

// Does not check the depth, so a caller with an outside path has to ask RegPathTooDeep first.
TRegKey& TRegKey::FindOrCreate(const QStringList& parts)
{
    TRegKey* key = this;
    for (const QString& part : parts)
        key = &key->AddChild(part);
    return *key;
}

// A key cannot remove itself, so an empty path is refused. With a single part the parent path is
// empty and Find returns this key.
bool TRegKey::Remove(const QStringList& parts)
{
    if (parts.isEmpty())
        return false;
    TRegKey* parent = Find(parts.mid(0, parts.size() - 1));
    return parent && parent->RemoveChild(parts.last());
}

// The pointer leads into the vector, so adding or removing a value of this key may invalidate it.
const TRegValue* TRegKey::Value(const QString& name) const
{
    const auto it = FValueIndex.constFind(Fold(name));
    return it == FValueIndex.constEnd() ? nullptr : &FValues[*it];
}

// An existing value keeps its position and first spelling: writing "PATH" over "Path" changes type
// and data only.
void TRegKey::SetValue(const TRegValue& value)
{
    const QString folded = Fold(value.Name);
    const auto it = FValueIndex.constFind(folded);
    if (it != FValueIndex.constEnd()) {
        TRegValue& existing = FValues[*it];
        existing.Type = value.Type;
        existing.Data = value.Data;
        return;
    }
    FValueIndex.insert(folded, FValues.size());
    FValues.push_back(value);
}

bool TRegKey::RemoveValue(const QString& name)
{
    const auto it = FValueIndex.find(Fold(name));
    if (it == FValueIndex.end())
        return false;
    // The position is copied out because erasing the index entry invalidates the iterator.
    const size_t position = *it;
    FValueIndex.erase(it);
    FValues.erase(FValues.begin() + qsizetype(position));
    // Later values have moved down by one. After removing B from A, B, C, the entry for C must
    // change from 2 to 1, or lookups would hit the wrong value.
    ReindexValuesFrom(position);
    return true;
}

void TRegKey::ReindexValuesFrom(size_t first)
{
    for (size_t i = first; i < FValues.size(); ++i)
        FValueIndex[Fold(FValues[i].Name)] = i;
}

QStringList TRegKey::ValueNames() const
{
    QStringList names;
    for (const TRegValue& value : FValues)
        names.append(value.Name);
    return names;
}

QString CanonicalRegKeyPath(const QString& path)
{
    static const struct {
        const char* Long;
        const char* Short;
    } roots[] = {
        {"HKEY_CURRENT_USER", "HKCU"},     {"HKEY_LOCAL_MACHINE", "HKLM"},
        {"HKEY_USERS", "HKU"},             {"HKEY_CURRENT_CONFIG", "HKCC"},
        {"HKEY_CLASSES_ROOT", "HKCR"},
    };
    QStringList parts = SplitRegPath(path);
    if (parts.isEmpty())
        return QString();
    const QString first = parts.takeFirst();
    for (const auto& root : roots) {
        if (first.compare(QLatin1String(root.Long), Qt::CaseInsensitive) != 0 &&
            first.compare(QLatin1String(root.Short), Qt::CaseInsensitive) != 0)
            continue;
        // Tests the table row, not the input, so both spellings of the classes root come here. The
        // path grows by two parts, so its depth has to be judged on the canonical form.
        if (qstrcmp(root.Short, "HKCR") == 0)
            parts = QStringList{QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software"),
                                QStringLiteral("Classes")} + parts;
        else
            parts.prepend(QLatin1String(root.Long));
        return parts.join(QLatin1Char('\\'));
    }
    return QString();
}
