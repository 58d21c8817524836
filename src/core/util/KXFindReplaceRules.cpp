/*
 * Compiles a rule set once and then runs a text through its rules, each taking the previous one's
 * result. The constructor copies the patterns and flags, so later edits of the set do not reach
 * the compiled rules. Errors from compiling or matching are rethrown with the number and pattern
 * of the rule.
 */
#include "util/KXFindReplaceRules.h"

#include "util/KXError.h"
#include "util/KXFindReplaceSet.h"
#include "util/KXRegExp.h"
#include "util/KXTextGrowth.h"

struct TFindReplaceRules::TRule
{
    int Number = 0;
    QString Pattern;
    QString Replacement;
    Qt::CaseSensitivity Case = Qt::CaseSensitive;
    std::unique_ptr<TKXRegExp> RegExp; // null for a plain rule

    [[noreturn]] void Fail(const QString& reason) const
    {
        // Pattern and reason are filled in by one arg call, so a "%3" inside the pattern is not
        // taken for a placeholder.
        throw EKXError(QStringLiteral("Правило %1 (\"%2\"): %3").arg(Number).arg(Pattern, reason));
    }

    // Runs step; an error it raises comes back naming this rule.
    template <class F> auto Named(F step) const
    {
        try {
            return step();
        } catch (const EKXError& e) {
            Fail(e.Message());
        }
    }

    QString Apply(const QString& text, qsizetype limit) const
    {
        if (RegExp) {
            QString result = Named([&] { return RegExp->ReplaceAll(text, Replacement, limit); });
            if (result.size() > limit)
                Fail(TextGrowthMessage(limit));
            return result;
        }
        QString result = text;
        if (!ReplaceWithinLimit(result, Pattern, Replacement, Case, limit))
            Fail(TextGrowthMessage(limit));
        return result;
    }
};

TFindReplaceRules::TFindReplaceRules(const TFindReplaceSet& set)
{
    for (int i = 0; i < set.Count(); ++i) {
        const TFindReplaceParams& params = *set.Items(i);
        auto rule = std::make_unique<TRule>();
        rule->Number = i + 1;
        rule->Pattern = params.OldPattern;
        rule->Replacement = params.NewPattern;
        rule->Case = (params.Flags & frIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Checked before compiling, so an empty pattern gets this message for both kinds of rule.
        if (rule->Pattern.isEmpty())
            rule->Fail(QStringLiteral("текст поиска не может быть пустым"));
        if (params.Flags & frRegExp) {
            const unsigned options = (params.Flags & frIgnoreCase) ? TKXRegExp::roCaseless : TKXRegExp::roNone;
            rule->RegExp = rule->Named([&] { return std::make_unique<TKXRegExp>(rule->Pattern, options); });
        }
        FRules.push_back(std::move(rule));
    }
}

// Defined here because unique_ptr needs the complete TRule to delete it.
TFindReplaceRules::~TFindReplaceRules() = default;

QString TFindReplaceRules::Apply(const QString& text) const
{
    // The bound comes from the original text and is shared by the whole chain, so successive rules
    // cannot each raise it.
    const qsizetype limit = TextGrowthLimit(text.size());
    QString result = text;
    for (const auto& rule : FRules)
        result = rule->Apply(result, limit);
    return result;
}
