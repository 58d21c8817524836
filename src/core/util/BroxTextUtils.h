#pragma once
// Small text helpers shared by the catalogue, the views and the dialogs: size and duration
// texts, list joining and splitting, clipboard quoting, string utilities, the rough likeness of
// two texts, and the shuffle of the play order. Positions are 1-based; comparisons are exact
// (case-sensitive, by code unit) unless said otherwise.
//
// Thread rules: free functions without state, callable from any thread (ShuffleBuffer draws
// from the process-wide generator, which is safe to share).

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

class QRandomGenerator;

// A size as the Russian program shows it: "1024 б" up to 1024 bytes, then "кб", above 1 MiB
// "Мб", above 1 GiB "Гб". A scaled value shows one truncated decimal, after a comma whatever
// the machine's locale, when the division leaves a remainder: "1,5 кб", "1,0 Гб", "3 Мб".
// Negative sizes have no defined text.
QString SizeToStr(int64_t bytes);
// SizeToStr's text appended to text (whose room a caller making many keeps).
void AppendSizeText(QString& text, int64_t bytes);

// A duration, truncated to whole seconds: "0:59", "60:00" (hours only above 3600 s), "1:1:01",
// "1 дней, 1:1:01" (days only above 86400 s). Minutes and hours are never padded. Negative
// durations have no defined text.
QString SecondsToStr(double seconds);
void AppendSecondsText(QString& text, double seconds);

// Every item followed by the separator, so the text ends with it: "a;b;".
QString JoinStrings(const QStringList& list, QChar separator);

// Replaces strings by every piece of s that a separator ends, in order; empty pieces count, a
// tail after the last separator does not (append a separator to keep it).
void SplitToStrings(QStringList& strings, const QString& s, QChar separator);

// A cell copied to the clipboard: a text holding CR, LF or a double quote comes back in double
// quotes with every inner double quote doubled; any other text unchanged.
QString QuoteField(const QString& s);

// A pasted cell: a text longer than 3 characters that begins with a double quote loses its
// first and last characters and every doubled double quote inside becomes one.
QString UnquoteField(const QString& s);

// Whether s begins with subStr, code unit by code unit (an empty subStr always matches).
bool StartsWithStr(const QString& subStr, const QString& s);

// Drops every blank that ends the text or stands before CR, LF, a blank or one of , . ? " ' : ;
// ) ! ] }: runs of blanks keep their last blank.
QString CompactSpaces(const QString& s);

// s without its first leftCut and its last rightCut characters (too large a count leaves an
// empty text), then, with doTrim, with its blanks compacted and trimmed at both ends.
QString CutText(const QString& s, int32_t leftCut, int32_t rightCut, bool doTrim);

// The value of the decimal digits at the start of s; def when there are none or they do not
// fit 32 bits.
int32_t LeadingInt(const QString& s, int32_t def);

// s with ch in front, unless s is empty or already begins with ch.
QString EnsureFirstChar(QChar ch, const QString& s);

// s padded on the left with ch to width characters (never cut).
QString PadLeftChar(const QString& s, QChar ch, int32_t width);

// Every one of \ / : * ? " < > | replaced by the whole replacement (which may be empty).
QString ReplaceInvalidFileChars(const QString& s, const QString& replacement);

// A rough likeness of two texts: the summed length of the case-insensitive runs of at least
// minRun characters that both share, found by a greedy scan. rest receives the shorter length
// less the result (255 when a text is empty) and is left alone when the lengths differ by 6 or
// more; the result is 0 then. The catalogue filter calls it with minRun 3 and takes more than
// 4 as similar.
int32_t StringSimilarity(const QString& s1, const QString& s2, int32_t minRun, int32_t& rest);

// The largest and the smallest of values, which must hold at least one (0 for none).
int32_t MaxOfInts(std::span<const int32_t> values);
int32_t MinOfInts(std::span<const int32_t> values);

// Shuffles count items of itemSize bytes in place, every order equally likely (Fisher-Yates).
// The order is neither stored nor reproduced anywhere, so the generator is free to choose.
void ShuffleBuffer(void* items, int32_t count, int32_t itemSize);
void ShuffleBuffer(void* items, int32_t count, int32_t itemSize, QRandomGenerator& random);
