/*
 * Stores the fields as UTF-8 byte arrays and gives the tag kinds default ways to read and change
 * them. GetFieldText goes through FieldTextInto, and that through the virtual GetField, so a kind
 * that overrides GetField alone has its decoded text follow. The public read, save and remove
 * calls hand over to the kind's own Do steps and turn a std::exception into false.
 */
#include "TagBase.h"

#include "FileHelpers.h"
#include "TextCodec.h"

#include <cstdint>
#include <exception>
#include <utility>

TTagBase::TTagBase(TTagKind Kind, TTagFieldSet SupportedFields) : Kind(Kind), SupportedFields(SupportedFields) {}

TTagBase::~TTagBase() = default;

QByteArray TTagBase::GetField(TTagField Field) const
{
    return Field < TagFieldCount ? Fields[Field] : QByteArray();
}

QString TTagBase::GetFieldText(TTagField Field) const
{
    QString text;
    FieldTextInto(Field, text);
    return text;
}

void TTagBase::FieldTextInto(TTagField Field, QString& Text) const
{
    Utf8IntoString(GetField(Field), Text);
}

void TTagBase::SetField(TTagField Field, const QByteArray& Utf8)
{
    if (Field < TagFieldCount)
        Fields[Field] = Utf8;
}

void TTagBase::ResetTag()
{
    Exists = false;
    GenreIndex = 255;
    Size = 0;
    // Each read resets every tag of its file, most of whose fields are null already: one look
    // at all of them, without a branch for each, tells whether any must go.
    const bool allNull = [this]<size_t... Field>(std::index_sequence<Field...>) {
        // The data pointers are OR-ed together, so the result is zero only when every one of them
        // is null.
        return (reinterpret_cast<uintptr_t>(Fields[Field].data_ptr().data()) | ...) == 0;
    }(std::make_index_sequence<TagFieldCount>{});
    if (allNull)
        return;
    for (QByteArray& field : Fields)
        if (!field.isNull())
            field = QByteArray();
}

bool TTagBase::ReadFromFile(const QByteArray& Name)
{
    // The reset comes before the open, so a file that cannot be opened leaves an empty tag.
    // ReadFromOpenFile has no reset of its own and leaves that to DoRead.
    ResetTag();
    const TFileHandle file = OpenRead(Name);
    return file && ReadFromOpenFile(file);
}

bool TTagBase::ReadFromOpenFile(const TFileHandle& File)
{
    try {
        return DoRead(File);
    } catch (const std::exception&) {
        return false;
    }
}

bool TTagBase::SaveTag(const QByteArray& Name)
{
    try {
        return DoSave(Name);
    } catch (const std::exception&) {
        return false;
    }
}

bool TTagBase::RemoveTag(const QByteArray& Name)
{
    try {
        return DoRemove(Name);
    } catch (const std::exception&) {
        return false;
    }
}
