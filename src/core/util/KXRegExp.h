#pragma once
// A compiled regular expression of the catalogue filters (PCRE2 on UTF-16 text, with UTF and
// Unicode properties, so that case-insensitive matching knows Cyrillic letters). Patterns come
// from filter files and from the user: compiling one that is not valid raises EKXError with
// PCRE2's reason and the position, and every match runs under match and depth limits, so a
// pattern that backtracks without end gives "no match" instead of hanging the list.
//
// Thread rules: a compiled expression is immutable; any number of threads may match with it
// at once (each thread keeps its own match data).

#include <QString>
#include <QStringView>

#include <limits>
#include <memory>

class TKXRegExp
{
public:
    enum TOption : unsigned { roNone = 0, roCaseless = 1, roMultiLine = 2 };

    // Raises EKXError for a pattern that does not compile.
    TKXRegExp(const QString& pattern, unsigned options);
    ~TKXRegExp();
    TKXRegExp(const TKXRegExp&) = delete;
    TKXRegExp& operator=(const TKXRegExp&) = delete;

    // True when the expression matches somewhere in subject; false also when a limit was hit.
    bool Matches(QStringView subject) const;
    // subject with every match replaced, left to right; replacement may name groups ($1,
    // ${1}, $name, ${name}; $$ is a dollar sign). Text that is no valid UTF-16 comes back
    // unchanged. Raises EKXError with PCRE2's reason for a replacement that names a missing
    // group and when a limit was hit. A result that would be longer than maxLength characters
    // raises too, before it is built.
    QString ReplaceAll(QStringView subject, const QString& replacement,
                       qsizetype maxLength = std::numeric_limits<qsizetype>::max()) const;

private:
    struct TCode;
    std::unique_ptr<TCode> FCode;
};
