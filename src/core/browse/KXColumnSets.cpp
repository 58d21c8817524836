/*
 * Keeps column sets in memory, saves and restores them as a binary stream, and tells the owner's
 * catalogue when the list changes. Changes pass through one notifier that stays silent while a
 * batch is open, so a reload counts as a single change. Reading parses the complete stream aside
 * before it touches the list; file and resource loading are thin layers over the same stream code.
 */
#include "browse/KXColumnSets.h"

#include "browse/KXDefaultLists.h"
#include "catalogue/KXCatalogueDocument.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "items/KXStreamFields.h"
#include "platform/DriveTable.h"
#include "util/KXError.h"
#include "util/KXUpdateScope.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray Signature = QByteArrayLiteral("KXColListSig");

QString DamagedMessage()
{
    return QStringLiteral("Ошибка чтения наборов колонок: данные повреждены");
}

QString WriteFailedMessage()
{
    return QStringLiteral("Ошибка записи наборов колонок");
}

// Builds the sets without touching the list, so an exception midway costs the caller nothing. The
// order of reads must mirror WriteToStream.
std::vector<TKXColSetListItem> ReadSets(TKXStreamReader& in)
{
    const int32_t count = in.Int32();
    in.Expect(count, 8); // the smallest record: an empty name without mark and a zero count
    std::vector<TKXColSetListItem> sets;
    for (int32_t i = 0; i < count; ++i) {
        TKXColSetListItem set;
        set.Name = in.String();
        const int32_t columns = in.Int32();
        // 8 is the exact size of one column, two int32 values, so 5 columns take 40 bytes.
        in.Expect(columns, 8);
        for (int32_t c = 0; c < columns; ++c) {
            TKXListColumn column;
            column.Field = in.Int32();
            column.Width = in.Int32();
            set.ColSet.push_back(column);
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

} // namespace

TKXColSetList::TKXColSetList(IKXCatalogueDocument* owner) : FOwner(owner)
{
}

void TKXColSetList::Changed()
{
    if (UpdateCnt > 0 || !FOwner)
        return;
    // The cast to void* yields the address of the complete document object, whichever of its bases
    // FOwner points to, so receivers must compare with that address.
    if (TKXDataBase* dataBase = FOwner->DocumentDataBase())
        dataBase->Notify(kxnColumnSetsChanged, dynamic_cast<void*>(FOwner), nullptr);
}

int TKXColSetList::Add(const QString& name, const TKXListColumns& colSet)
{
    if (IndexOf(name) >= 0)
        return -1;
    FItems.push_back(std::make_unique<TKXColSetListItem>(TKXColSetListItem{name, colSet}));
    Changed();
    return Count() - 1;
}

// Add refuses a name already present, so at most one set matches and the direction of the search
// does not affect the result.
int TKXColSetList::IndexOf(const QString& name) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[size_t(i)]->Name == name)
            return i;
    return -1;
}

// Returns a copy, so editing it leaves the list alone. A negative index becomes a huge size_t, so
// at() raises std::out_of_range for it as for one past the end.
TKXColSetListItem TKXColSetList::GetKXColSetListItem(int index) const
{
    return *FItems.at(size_t(index));
}

void TKXColSetList::GetNames(QStringList& strings) const
{
    strings.clear();
    for (const auto& set : FItems)
        strings << set->Name;
}

// To have listeners told, wrap the call in BeginUpdate and EndUpdate: the end of a batch notifies
// whatever was done inside.
void TKXColSetList::UpdateColSet(int index, const TKXListColumns& colSet)
{
    FItems.at(size_t(index))->ColSet = colSet;
}

void TKXColSetList::Delete(int index)
{
    // Checked first because moving an iterator out of range is undefined, unlike the at() used by
    // the other accessors.
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Index %1 out of Bounds").arg(index));
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TKXColSetList::Clear()
{
    // Clearing an empty list is no change and reports nothing.
    if (FItems.empty())
        return;
    BeginUpdate();
    FItems.clear();
    EndUpdate();
}

void TKXColSetList::EndUpdate()
{
    // Nested batches only count down: from 2 to 1 nothing is sent, from 1 to 0 the change is
    // reported. The reset to 0 keeps a surplus call from leaving the count negative.
    if (--UpdateCnt > 0)
        return;
    UpdateCnt = 0;
    Changed();
}

// With no sets the result is 16 bytes, the signature and a zero count.
uint32_t TKXColSetList::WriteToStream(QIODevice& stream) const
{
    TKXStreamWriter out(stream, WriteFailedMessage());
    out.Bytes(Signature);
    out.Int32(int32_t(FItems.size()));
    for (const auto& set : FItems) {
        out.String(set->Name);
        out.Int32(int32_t(set->ColSet.size()));
        for (const TKXListColumn& column : set->ColSet) {
            out.Int32(column.Field);
            out.Int32(column.Width);
        }
    }
    return uint32_t(out.Written());
}

uint32_t TKXColSetList::ReadFromStream(QIODevice& stream)
{
    // One notification for the whole read, also when it fails or finds no signature.
    TKXUpdateScope batch(*this);

    // Peeking leaves the position alone, so a caller can try another format on the same stream. A
    // stream shorter than the signature fails the test as well.
    if (stream.peek(Signature.size()) != Signature)
        return 0;
    TKXStreamReader in(stream, DamagedMessage());
    in.Bytes(Signature.size());
    std::vector<TKXColSetListItem> sets = ReadSets(in);
    // Must follow the complete parse: an exception from ReadSets then leaves the old sets in
    // place.
    Clear();
    // Add ignores a repeated name, so the first set of that name in the stream wins.
    for (const TKXColSetListItem& set : sets)
        Add(set.Name, set.ColSet);
    return uint32_t(in.Consumed());
}

uint32_t TKXColSetList::WriteToFile(const QString& fileName) const
{
    // Serialized in memory first, so a failure there never reaches the file. QSaveFile then
    // replaces the target only on commit, and an earlier failure leaves the old file intact.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const uint32_t written = WriteToStream(buffer);
    QSaveFile file(TDriveTable::Current().ToHostPath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.size() || !file.commit())
        throw EKXError(QStringLiteral("Не удалось записать файл %1").arg(fileName));
    return written;
}

void TKXColSetList::ReadFromFile(const QString& fileName)
{
    QFile file(TDriveTable::Current().ToHostPath(fileName));
    // A missing file changes nothing and sends no notification.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EKXError(QStringLiteral("Не удалось открыть файл %1").arg(fileName));
    ReadFromStream(file);
}

// Replaces whatever the list held, with one notification to its owner.
void LoadDefaultColumnSets(TKXColSetList& list)
{
    QFile resource(DefaultListResource("DEFCOLSET"));
    if (!resource.open(QIODevice::ReadOnly))
        throw EKXError(QStringLiteral("Нет встроенных наборов колонок"));
    list.ReadFromStream(resource);
}
