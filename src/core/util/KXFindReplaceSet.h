#pragma once
// A named find-and-replace rule set, which the catalogue list's find-and-replace command
// applies to catalogue fields (through TFindReplaceRules) and the rule-set dialog edits.
// Rules keep their order; a rule's find pattern is never empty.
//
// Thread rules: one set, one thread at a time.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

enum TFRExFlag : uint8_t {
    frIgnoreCase = 0x01, // compare ignoring case
    frRegExp = 0x02,     // OldPattern is a regular expression and NewPattern its replacement
    frWholeField = 0x04, // the rule concerns the whole field
};
using TFRExFlags = uint8_t; // a set of TFRExFlag bits

struct TFindReplaceParams
{
    QString OldPattern;
    QString NewPattern;
    TFRExFlags Flags = 0;
};
using PFindReplaceParams = TFindReplaceParams*;

class TFindReplaceSet
{
public:
    // Appends a rule and returns its index; raises EKXError for an empty find pattern.
    int Add(const QString& aOldPattern, const QString& aNewPattern, TFRExFlags aFlags);
    int Count() const { return int(FItems.size()); }
    // The rule record; it stays at its address while the set holds it.
    PFindReplaceParams Items(int index) const { return FItems.at(size_t(index)).get(); }
    void Delete(int index);
    void Clear() { FItems.clear(); }

    QString Name;
    QString Comment;

private:
    std::vector<std::unique_ptr<TFindReplaceParams>> FItems;
};
