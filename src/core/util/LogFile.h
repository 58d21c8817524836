#pragma once
// The trace call. Long operations of the catalogue, the views and the workers report their
// steps here ("TKXDataBase.Append: сортировка основного списка"). The delivered build ignores
// the messages; set KORVEX_TRACE=1 in the environment to see them on stderr while debugging.

#include <QString>

void LogTrace(const QString& message);
