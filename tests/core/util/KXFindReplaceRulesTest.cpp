/*
 * Checks sets of find-and-replace rules, plain and regular-expression ones. A TFindReplaceSet
 * collects the rules, and a TFindReplaceRules built from it runs them over a text, each on the
 * result of the one before. Apply does this for a single rule, while ErrorOf turns a thrown
 * EKXError into its message, so that tests can check which rule it names. Messages count rules
 * from 1, set positions from 0.
 */
#include "util/KXFindReplaceRules.h"

#include "util/KXError.h"
#include "util/KXFindReplaceSet.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

QString Apply(const char* pattern, const char* replacement, TFRExFlags flags, const char* text)
{
    TFindReplaceSet set;
    set.Add(S(pattern), S(replacement), flags);
    return TFindReplaceRules(set).Apply(S(text));
}

// Building the rules and applying them both happen inside the try, so the message may come from
// either step. An empty return means that neither threw.
QString ErrorOf(const TFindReplaceSet& set, const char* text = "")
{
    try {
        TFindReplaceRules(set).Apply(S(text));
    } catch (const EKXError& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(FindReplaceSet, KeepsRulesInOrderAndRefusesAnEmptyFindPattern)
{
    TFindReplaceSet set;
    EXPECT_TRUE(set.Name.isEmpty());
    EXPECT_EQ(set.Add(S("a"), S("b"), frIgnoreCase), 0);
    EXPECT_EQ(set.Add(S("(x)"), S("$1"), frRegExp | frWholeField), 1);
    // Taken at position 1 and compared again after the delete has moved the rule to position 0.
    PFindReplaceParams rule = set.Items(1);
    EXPECT_EQ(rule->OldPattern, S("(x)"));
    EXPECT_EQ(rule->Flags, frRegExp | frWholeField);
    EXPECT_THROW(set.Add(QString(), S("x"), 0), EKXError);
    // The refused rule must not leave an entry behind.
    EXPECT_EQ(set.Count(), 2);
    set.Delete(0);
    EXPECT_EQ(set.Items(0), rule); // a rule stays at its address
}

TEST(FindReplaceRules, ReplaceEveryOccurrenceOrMatch)
{
    struct Case
    {
        const char* pattern;
        const char* replacement;
        TFRExFlags flags;
        const char* text;
        const char* result;
    };
    // In regular-expression rules the replacement knows $1, ${n} by name, and $$ for a plain
    // dollar. "x*" matches emptily before a, before b and at the end of "ab", hence three dashes
    // in "-a-b-".
    const Case cases[] = {
        {"feat.", "ft.", 0, "A feat. B Feat. C", "A ft. B Feat. C"},
        {"feat.", "ft.", frIgnoreCase, "A feat. B FEAT. C", "A ft. B ft. C"},
        {"aa", "a", 0, "aaaa", "aa"},                        // replacements are not searched again
        {".", "-", 0, "a.b", "a-b"},                          // plain patterns are plain
        {"ё", "е", frIgnoreCase, "Ёлка ёж", "елка еж"},
        {"(\\w+) - (\\w+)", "$2 - $1", frRegExp, "Ария - Герой", "Герой - Ария"},
        {"\\s+", " ", frRegExp, "a  \t b", "a b"},
        {"ПЕСНЯ", "song", frRegExp | frIgnoreCase, "песня Песня", "song song"},
        {"x*", "-", frRegExp, "ab", "-a-b-"},                 // empty matches move on
        {"^", "> ", frRegExp, "line", "> line"},
        {"(?<n>\\d+)", "[${n}]", frRegExp, "track 7", "track [7]"},
        {"\\$", "$$", frRegExp, "$5", "$5"},
        {"a", "b", frRegExp, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Apply(c.pattern, c.replacement, c.flags, c.text), S(c.result));
    }
}

TEST(FindReplaceRules, ApplyTheRulesInTheirOrder)
{
    // The order matters: underscores become blanks, runs of blanks shrink to one, and only then
    // does " feat " with single blanks fit. "A__FEAT___B" passes through "A FEAT B" on its way to
    // "A ft. B".
    TFindReplaceSet set;
    set.Add(S("_"), S(" "), 0);
    set.Add(S("\\s+"), S(" "), frRegExp);
    set.Add(S(" feat "), S(" ft. "), frIgnoreCase);
    EXPECT_EQ(TFindReplaceRules(set).Apply(S("A__FEAT___B")), S("A ft. B"));

    // 0xD800 is the first half of a surrogate pair with no second half after it. The b stays too,
    // although the rule would match it.
    const QString lone = QString(QChar(0xD800)) + S("ab");
    TFindReplaceSet regex;
    regex.Add(S("b"), S("c"), frRegExp);
    EXPECT_EQ(TFindReplaceRules(regex).Apply(lone), lone); // text that is no valid UTF-16 stays as it is
}

TEST(FindReplaceRules, FailuresNameTheRule)
{
    TFindReplaceSet badPattern;
    // A valid rule in front makes the broken one number 2, so the message must carry the rule's
    // real position.
    badPattern.Add(S("a"), S("b"), 0);
    badPattern.Add(S("(ab"), S("x"), frRegExp);
    const QString compile = ErrorOf(badPattern);
    EXPECT_TRUE(compile.startsWith(S("Правило 2 (\"(ab\"): Ошибка в регулярном выражении"))) << compile.toStdString();

    TFindReplaceSet badReplacement;
    badReplacement.Add(S("(a)"), S("$2"), frRegExp);
    // The pattern compiles, and the missing group 2 shows only when a match is replaced, so the
    // text below has to contain an a. The object needs a name, since
    // TFindReplaceRules(badReplacement) as a statement would declare a variable.
    EXPECT_NO_THROW(TFindReplaceRules rules(badReplacement));
    const QString apply = ErrorOf(badReplacement, "a");
    EXPECT_TRUE(apply.startsWith(S("Правило 1 (\"(a)\"): Ошибка замены"))) << apply.toStdString();

    // A pattern that backtracks without end stops at the match limit instead of hanging.
    TFindReplaceSet runaway;
    // The final b keeps $ from matching, and the nested repeats can divide the run of a's in
    // exponentially many ways.
    runaway.Add(S("^(a+)+$"), S("x"), frRegExp);
    EXPECT_TRUE(ErrorOf(runaway, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab").startsWith(S("Правило 1")));

    // A rule emptied after it was added is refused too.
    TFindReplaceSet emptied;
    emptied.Add(S("a"), S("b"), 0);
    emptied.Items(0)->OldPattern.clear();
    EXPECT_TRUE(ErrorOf(emptied).startsWith(S("Правило 1")));
}

TEST(FindReplaceRules, LongResultsGrowTheirBuffer)
{
    TFindReplaceSet set;
    set.Add(S("a"), QString(100, u'b'), frRegExp);
    EXPECT_EQ(TFindReplaceRules(set).Apply(QString(50, u'a')), QString(5000, u'b'));
}

TEST(FindReplaceRules, AResultPastTheGrowthBoundStopsTheSetNamingTheRule)
{
    // Each matching rule multiplies the length by ten, so rule 7 ends at 1,000,000 characters and
    // rule 8 would reach 10,000,000. "(?=a)|a" matches each a twice, once emptily and once as the
    // letter, which makes the factor 20: rule 5 ends at 160,000 and rule 6 would reach 3,200,000.
    const struct {
        TFRExFlags flags;
        const char* pattern;
        int failing; // the rule that passes the bound
    } kinds[] = {{0, "a", 8}, {frIgnoreCase, "A", 8}, {frRegExp, "a", 8}, {frRegExp, "(?=a)|a", 6}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.pattern);
        TFindReplaceSet set;
        // This rule finds nothing but still counts, which is why seven growing rules end at number
        // 8.
        set.Add(S("z"), S("y"), 0);
        for (int i = 0; i < 7; ++i)
            set.Add(S(kind.pattern), QString(10, u'a'), kind.flags);
        const QString error = ErrorOf(set, "a");
        EXPECT_TRUE(error.startsWith(S("Правило %1 (\"%2\")").arg(kind.failing).arg(S(kind.pattern))))
            << error.toStdString();
    }
    // The bound follows the text: 64 times a long input is allowed, once more is not.
    TFindReplaceSet grow;
    grow.Add(S("a"), QString(64, u'a'), 0);
    // 32,768 characters, so 64 times is 2,097,152.
    const QString input(1 << 15, u'a');
    EXPECT_EQ(TFindReplaceRules(grow).Apply(input).size(), 64 * input.size());
    grow.Add(S("b"), S("bb"), 0);
    // The extra b raises the bound by 64 while the two rules add two characters in all, so this
    // passes.
    EXPECT_EQ(TFindReplaceRules(grow).Apply(input + u'b').size(), 64 * input.size() + 2);
    grow.Add(S("b"), S("bb"), 0);
    EXPECT_TRUE(ErrorOf(grow, "").isEmpty());
    TFindReplaceSet past;
    // 65 times the input is 2,129,920 characters, past the 2,097,152 allowed, in a single rule.
    past.Add(S("a"), QString(65, u'a'), frRegExp);
    try {
        TFindReplaceRules(past).Apply(input);
        ADD_FAILURE() << "no error";
    } catch (const EKXError& e) {
        EXPECT_TRUE(e.Message().startsWith(S("Правило 1"))) << e.Message().toStdString();
    }
}
