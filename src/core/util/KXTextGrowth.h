#pragma once
// The bound on what find/replace rules may make of a text: a few rules that each multiply the
// text would otherwise ask for gigabytes. A result may hold up to 1 Mi characters, or 64 times
// the text the rules started from when that is more. Replacing checks the size the result
// would have before it builds it.
//
// Pure functions, safe on any thread.

#include <QString>

constexpr qsizetype MinTextGrowthLimit = qsizetype(1) << 20;
constexpr qsizetype TextGrowthFactor = 64;

// The longest result allowed for rules applied to a text of inputSize characters.
qsizetype TextGrowthLimit(qsizetype inputSize);

// The reason given when a rule would pass the limit (Russian, for the rule's error).
QString TextGrowthMessage(qsizetype limit);

// Replaces every occurrence of find (not empty) in text, left to right, without searching a
// replacement again; false, with text unchanged, when the result would be longer than limit.
bool ReplaceWithinLimit(QString& text, const QString& find, const QString& replacement, Qt::CaseSensitivity cs,
                        qsizetype limit);
