#pragma once
// A catalogue document with songs for the list tests, and waiting for a list's sorting worker.

#include "../models/ModelsTestSupport.h"

#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/models/KXListModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<TKXDataSet> NewListDocument(const QTemporaryDir& dir)
{
    return std::make_unique<TKXDataSet>(dir.filePath(QStringLiteral("plugin-init")));
}

// Serves the main thread until the list's worker has applied its rows and their group marks
// (false on time-out).
inline bool WaitForFill(TKXList& list, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while ((list.FillPending() || list.GroupMarksPending()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !list.FillPending() && !list.GroupMarksPending();
}

inline QStringList Column(TKXList& list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.Model().rowCount(); ++row)
        texts << list.GetDBText(list.Model().index(row, 0), column, true);
    return texts;
}
