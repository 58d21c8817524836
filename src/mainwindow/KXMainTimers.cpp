/*
 * Answers two questions for the main window's timers and keeps no state of its own.
 */
#include "mainwindow/KXMainTimers.h"

#include "filework/ui/KXUpdatePresenter.h"
#include "filework/ui/KXUpdateSession.h"

bool FavouriteScanDue(bool doAutoUpdate, int intervalMinutes, double lastScan, double now)
{
    // A day has 1440 minutes: an interval of 360 is 0.25, and exactly 0.25 is not yet due.
    return doAutoUpdate && now - lastScan > intervalMinutes / 1440.0;
}

bool AnyRunInBackground()
{
    for (TKXUpdateSession* session : TKXRunningUpdaters::Instance().Items()) {
        const IKXUpdateView* view = session->View();
        if (!view || !view->IsShown())
            return true;
    }
    return false;
}
