#pragma once
// The rules of a find-and-replace set made ready to apply to field texts, in their order: a
// plain rule replaces every occurrence of its pattern, a regular-expression rule (PCRE2, with
// Unicode classes) every match, both left to right and never searching a replacement again,
// ignoring case when the rule says so. A replacement of a regular-expression rule may name
// the pattern's groups: $1, ${1}, $name, ${name}; $$ is a dollar sign. A regular expression
// leaves a text that is no valid UTF-16 as it is (TKXRegExp).
//
// Every failure is an EKXError whose message names the rule by its number (from 1) and its
// pattern: an empty find pattern, a pattern that does not compile, and, while applying, a
// replacement that names a group the pattern lacks, a match that runs out of its limits, and a
// result that grows past the bound of KXTextGrowth.h (the rules applied so far are dropped).
//
// Thread rules: built on one thread, then Apply may run on any number at once.

#include <QString>

#include <memory>
#include <vector>

class TFindReplaceSet;

class TFindReplaceRules
{
public:
    explicit TFindReplaceRules(const TFindReplaceSet& set);
    ~TFindReplaceRules();
    TFindReplaceRules(const TFindReplaceRules&) = delete;
    TFindReplaceRules& operator=(const TFindReplaceRules&) = delete;

    QString Apply(const QString& text) const;
    int Count() const { return int(FRules.size()); }

private:
    struct TRule;
    std::vector<std::unique_ptr<TRule>> FRules;
};
