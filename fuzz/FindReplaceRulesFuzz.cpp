// Find/replace rule sets come from the rule-set dialog's file and from the user: building and
// applying any set to any text must end without a crash or a runaway allocation, with a result
// inside the growth bound or an error. The input is UTF-16: the text, then rules, every piece
// ended by U+0000; a rule is its flags (the low bits of one unit), its pattern, its replacement.
#include "util/KXError.h"
#include "util/KXFindReplaceRules.h"
#include "util/KXFindReplaceSet.h"
#include "util/KXStringProcessor.h"
#include "util/KXTextGrowth.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int MaxRules = 8;

void ApplySet(const TFindReplaceSet& set, const QString& text)
{
    try {
        const TFindReplaceRules rules(set);
        const QString result = rules.Apply(text);
        if (result.size() > TextGrowthLimit(text.size()))
            std::abort();
    } catch (const EKXError&) {
    }
}

void ApplyPairs(const TFindReplaceSet& set, const QString& text)
{
    TStringProcessor processor;
    for (int i = 0; i < set.Count(); ++i) {
        const TFindReplaceParams& rule = *set.Items(i);
        processor.FRList().AddString(QStringLiteral("'%1' = '%2'").arg(rule.OldPattern, rule.NewPattern));
    }
    try {
        if (processor.GetProcessedString(text).size() > TextGrowthLimit(text.size()))
            std::abort();
    } catch (const EKXError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const QStringList pieces = input.split(QChar(0));
    const QString& text = pieces.front();
    TFindReplaceSet set;
    for (qsizetype i = 1; i + 2 < pieces.size() && set.Count() < MaxRules; i += 3) {
        const TFRExFlags flags = pieces[i].isEmpty() ? 0 : TFRExFlags(pieces[i].front().unicode() & 7);
        try {
            set.Add(pieces[i + 1], pieces[i + 2], flags);
        } catch (const EKXError&) {
            if (!pieces[i + 1].isEmpty())
                std::abort(); // only an empty pattern is refused
        }
    }
    ApplySet(set, text);
    ApplyPairs(set, text);
    return 0;
}
