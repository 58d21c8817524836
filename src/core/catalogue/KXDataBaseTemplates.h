#pragma once
// The template language over the catalogue's own field texts: what TKXDataBase::Format and its
// two variants render through, and what a caller with a compiled template passes to Render:
//
//     const TKXTemplate templ(text);          // once
//     templ.Render(TKXDataBaseFields(db), id)  // per item
//
// Thread rules: those of the catalogue's accessors: the main thread reads freely, a worker
// under the catalogue's read lock.

#include "catalogue/KXDataBase.h"
#include "templates/KXTemplates.h"

class TKXDataBaseFields : public TKXTemplateFieldSource
{
public:
    explicit TKXDataBaseFields(const TKXDataBase& dataBase) : FDataBase(dataBase) {}
    QString FieldText(TFields field, TDBFieldID id) const override;
    double DateValue(TFields field, TDBFieldID id) const override;
    void AppendFieldText(TFields field, TDBFieldID id, QString& out) const override;

private:
    const TKXDataBase& FDataBase;
};
