#include "catalogue/KXDataBaseTemplates.h"

QString TKXDataBaseFields::FieldText(TFields field, TDBFieldID id) const
{
    return FDataBase.FieldAsString(field, id, true);
}

// Texts that the catalogue keeps as they are shown are appended where they stand, without a
// copy of their own; rendering is on the hot path of sorting and naming.
void TKXDataBaseFields::AppendFieldText(TFields field, TDBFieldID id, QString& out) const
{
    if (IsCutToOneLine(field)) {
        out += FieldText(field, id);
        return;
    }
    QString made;
    out += FDataBase.FieldAsView(field, id, made);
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
