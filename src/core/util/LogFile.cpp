/*
 * Passes messages to qDebug, or drops them, by an environment setting read once per process.
 */
#include "util/LogFile.h"

#include <QtGlobal>

namespace {

bool TraceEnabled()
{
    static const bool enabled = qEnvironmentVariableIntValue("KORVEX_TRACE") == 1;
    return enabled;
}

} // namespace

void LogTrace(const QString& message)
{
    if (TraceEnabled())
        qDebug("%s", qUtf8Printable(message));
}
