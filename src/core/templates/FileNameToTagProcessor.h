#pragma once
// TFileNameToTagProcessor: reads a path backwards with a template of field placeholders and
// yields (field, value) pairs, so that files without tags get them from their folders and
// names (Artist\Year - Album\03 - Title).
//
// Template: "\" separates sections; the last section describes the file name, the one before
// it the folder holding the file, and so on upwards (empty sections count, a trailing "\" adds
// none). In a section "%c" is a placeholder for the field of template character c, "%%" a
// literal percent sign, a "%" at the section's end a placeholder for fkxNull (callers ignore
// it); every other character is literal. Each placeholder's BegDelimiter is the literal before
// it, its EndDelimiter the literal after it, so neighbours share the literal between them.
//
// Callers strip the file extension before Execute. Thread rules: one object per thread.

#include "items/KXFields.h"

#include <QString>

#include <vector>

struct TStringExtractorSample
{
    QString BegDelimiter;
    QString EndDelimiter;
    TFields Field = fkxNull;
};
using TIntShablon = std::vector<TStringExtractorSample>;
using TShablonSections = std::vector<TIntShablon>;

struct TDBValue
{
    QString Value;
    TFields Field = fkxNull;
};

class TFileNameToTagProcessor
{
public:
    TFileNameToTagProcessor() = default;
    explicit TFileNameToTagProcessor(const QString& script) { SetScript(script); }

    const QString& Script() const { return FScript; }
    // Raises EKXError for a placeholder character the template language does not know.
    void SetScript(const QString& script);
    const TShablonSections& Sections() const { return FSections; }

    // Fills ValueArray with the values of the file name first, then of its folder and so on
    // upwards; False as soon as one sample does not match (ValueArray is then not to be used).
    bool Execute(const QString& fromString);

    std::vector<TDBValue> ValueArray;

private:
    QString FScript;
    TShablonSections FSections;
};
