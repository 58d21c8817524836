#pragma once
// The template language: text with references to an item's fields, rendered for display,
// sorting, grouping, play-list titles, tree levels and new file names.
//
//   %c          the single-line text of the field whose template character is c; "%%" is "%"
//   %(PsN)c     padded or cut: s "," pads the text on the left with P to N characters, "."
//               first turns a text that begins with digits into their number, ":" keeps the
//               characters from position P (a digit, else 1) to N; N not a digit counts as 0
//   &c          the first character of the field's text, upper-cased; "&&" is "&"
//   $(F)c       a date field formatted with F (KXFormatUtils.h; empty F: the default form);
//               "$$" is "$"
//   :           ends a section: a section whose last reference gave an empty text vanishes,
//               and plain text between sections is written only when the section before it
//               stayed, together with the next section that stays. "::" is a colon that is
//               followed by a section end unless a third colon comes.
//   |           starts an alternative, which is skipped once something has been produced;
//               "||" is a bar followed by an alternative start.
//
// Rendering sits on the hot path of sorting and file naming, so a template is compiled once
// (TKXTemplate) into a list of steps and then rendered for any number of items in one pass,
// without parsing again. A field character that names no field raises EKXError (the message of
// TemplateCharToField) when the renderer reaches that reference, not before.
//
// Thread rules: a compiled template is immutable and may be rendered from any thread at once;
// the source must be safe for the thread that renders.

#include "items/KXFields.h"
#include "items/KXItemRecord.h"
#include "util/KXFormatUtils.h"

#include <QString>

#include <cstdint>
#include <vector>

// What the renderer reads of an item.
class TKXTemplateFieldSource
{
public:
    virtual ~TKXTemplateFieldSource() = default;
    // The field's display text, single-line (multi-line texts cut before their first CR).
    virtual QString FieldText(TFields field, TDBFieldID id) const = 0;
    // Appends FieldText to out; a source that can read some texts in place overrides it.
    virtual void AppendFieldText(TFields field, TDBFieldID id, QString& out) const { out += FieldText(field, id); }
    // The stored value of one of the five date fields.
    virtual double DateValue(TFields field, TDBFieldID id) const = 0;
};

enum TKXTemplateMode : uint8_t {
    tmSections,      // sections vanish when their last reference is empty
    tmWOSection,     // no reference counts as empty: sections never vanish
    tmWOSectionHTML, // tmWOSection with the texts of %c, &c and the "," and ":" forms HTML-escaped
};

class TKXTemplate
{
public:
    TKXTemplate() = default;
    explicit TKXTemplate(const QString& text);

    const QString& Text() const { return FText; }
    bool IsEmpty() const { return FOps.empty(); }
    QString Render(const TKXTemplateFieldSource& source, TDBFieldID id,
                   TKXTemplateMode mode = tmSections) const;

    // The template with every reference replaced by words, for previews.
    static QString Describe(const QString& text);

private:
    enum TOpKind : uint8_t {
        okText,       // plain text
        okRef,        // a field reference, evaluated per item
        okConstRef,   // a reference whose text does not depend on the item ("%%", "&&", ...)
        okSectionEnd,
        okAlternative,
        okBadChar,    // a reference to an unknown field character: raises when reached
    };
    enum TRefKind : uint8_t { rkPlain, rkFirstUpper, rkPadded, rkNumber, rkCut, rkDate };

    struct TOp
    {
        TOpKind Kind;
        TRefKind Ref = rkPlain;
        TFields Field = fkxNull;
        char16_t Pad = 0;
        int8_t Width = 0;   // N
        int8_t From = 0;    // the cut's first position
        int32_t Text = -1;  // index into FTexts: the literal, the date format, the message
    };

    class TCompiler;

    QString Value(const TOp& op, const TKXTemplateFieldSource& source, TDBFieldID id,
                  TKXTemplateMode mode) const;

    QString FText;
    std::vector<TOp> FOps;
    std::vector<QString> FTexts;
};

// Renders text for one item through a small per-thread cache of compiled templates, for
// callers that hold only the text.
QString FormatTemplate(const TKXTemplateFieldSource& source, const QString& text, TDBFieldID id,
                       TKXTemplateMode mode = tmSections);

// A file or folder name rendered from a template, as one path component that stays inside
// whatever folder it is joined to: every character a file name cannot hold (\ / : * ? " < > |)
// and every control character becomes "_", and trailing dots and blanks are dropped, so that
// texts from tags such as "..", "..\..\x" or "C:\x" never climb out of or leave the folder.
// An empty result means the template gave no usable name.
QString SafeFileNameComponent(const QString& text);
QString TemplateFileName(const TKXTemplate& templ, const TKXTemplateFieldSource& source, TDBFieldID id);

inline QString DescribeTemplate(const QString& text) { return TKXTemplate::Describe(text); }

// The numbering template of pasting with numbers: "/#" is number, "/@" is last, both padded
// with zeros to zeroCount + 1 digits; "//" is "/"; "/" before anything else, or at the end,
// gives nothing.
QString ExpandNumberMarks(const QString& text, int32_t number, int32_t last, int32_t zeroCount);

// The disc-name template: a run of "#" is number padded with zeros to the run's length, "%l"
// (either case) is labelText, "%" before any other character is that character, a "%" at the
// end stays.
QString FormatNumberTemplate(const QString& labelText, const QString& text, int32_t number);
