/*
 * Computes how long a text may grow under find/replace rules and refuses a replacement that would
 * pass that length.
 */
#include "util/KXTextGrowth.h"

#include <algorithm>
#include <limits>

qsizetype TextGrowthLimit(qsizetype inputSize)
{
    // Capping the input first keeps the product from overflowing. 100 characters allow 1048576,
    // 20000 allow 1280000.
    const qsizetype most = std::numeric_limits<qsizetype>::max() / TextGrowthFactor;
    return std::max(MinTextGrowthLimit, std::min(inputSize, most) * TextGrowthFactor);
}

QString TextGrowthMessage(qsizetype limit)
{
    return QStringLiteral("замены дают текст длиннее %1 знаков").arg(limit);
}

bool ReplaceWithinLimit(QString& text, const QString& find, const QString& replacement, Qt::CaseSensitivity cs,
                        qsizetype limit)
{
    const qsizetype growth = replacement.size() - find.size();
    // A replacement no longer than its find text cannot lengthen the text, so nothing is counted.
    if (growth > 0) {
        // Counted as the replacement will meet them: non-overlapping, left to right.
        qsizetype size = text.size();
        for (qsizetype at = text.indexOf(find, 0, cs); at >= 0; at = text.indexOf(find, at + find.size(), cs)) {
            size += growth;
            if (size > limit)
                return false;
        }
    }
    text.replace(find, replacement, cs);
    return true;
}
