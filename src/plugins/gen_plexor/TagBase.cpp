#include "TagBase.h"

#include "FileHelpers.h"
#include "TextCodec.h"

#include <exception>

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
    // Each read resets every tag of its file, most of whose fields are empty already.
    for (QByteArray& field : Fields)
        if (!field.isNull())
            field = QByteArray();
}

bool TTagBase::ReadFromFile(const QByteArray& Name)
{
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
