#pragma once
// A desktop launcher that records what it was asked to do instead of doing it; installed for
// its lifetime. Header-only, shared by the platform and core tests.

#include "platform/DesktopLauncher.h"

class TRecordingLauncher : public IDesktopLauncher {
public:
    TRecordingLauncher() { SetDesktopLauncher(this); }
    ~TRecordingLauncher() override { SetDesktopLauncher(nullptr); }

    bool OpenUrl(const QUrl& url) override
    {
        Calls.append(QStringLiteral("open ") + url.toString());
        return true;
    }
    bool ShowItems(const QList<QUrl>& items) override
    {
        for (const QUrl& item : items)
            Calls.append(QStringLiteral("show ") + item.toString());
        return HasFileManager;
    }
    bool StartDetached(const QString& program, const QStringList& arguments) override
    {
        Calls.append(QStringList{program} + arguments);
        return true;
    }

    bool HasFileManager = true;
    QStringList Calls;
};
