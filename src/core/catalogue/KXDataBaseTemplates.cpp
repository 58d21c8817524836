#include "catalogue/KXDataBaseTemplates.h"

QString TKXDataBaseFields::FieldText(TFields field, TDBFieldID id) const
{
    return FDataBase.FieldAsString(field, id, true);
}

// The texts that FieldAsString hands out exactly as stored are appended in place, without a
// copy of their own; rendering is on the hot path of sorting and naming.
void TKXDataBaseFields::AppendFieldText(TFields field, TDBFieldID id, QString& out) const
{
    switch (field) {
    case fkxTitle: out += id->Str(dsTitle); return;
    case fkxTrack: out += id->Str(dsTrack); return;
    case fkxURL: out += id->Str(dsURL); return;
    case fkxCopyright: out += id->Str(dsCopyright); return;
    case fkxFilePath: out += id->Str(dsFilePath); return;
    case fkxAdditional1: out += id->Str(dsAdditional1); return;
    case fkxArtist: case fkxAlbumArtist: case fkxAlbum: case fkxGenre: case fkxLang: case fkxDate:
    case fkxTempo: case fkxMod: case fkxFullAlbumName: case fkxFileChanelMode: case fkxEncoder:
    case fkxPublisher: case fkxComposer: {
        QString unused;
        out += FDataBase.FieldAsView(field, id, unused);
        return;
    }
    default: out += FieldText(field, id); return;
    }
}

double TKXDataBaseFields::DateValue(TFields field, TDBFieldID id) const
{
    return FDataBase.DadaTimeValue(field, id);
}

QString TKXDataBase::Format(const QString& fmtString, TDBFieldID id) const
{
    return FormatTemplate(TKXDataBaseFields(*this), fmtString, id, tmSections);
}

QString TKXDataBase::FormatWOSection(const QString& fmtString, TDBFieldID id) const
{
    return FormatTemplate(TKXDataBaseFields(*this), fmtString, id, tmWOSection);
}

QString TKXDataBase::FormatWOSectionHTMLConvert(const QString& fmtString, TDBFieldID id) const
{
    return FormatTemplate(TKXDataBaseFields(*this), fmtString, id, tmWOSectionHTML);
}
