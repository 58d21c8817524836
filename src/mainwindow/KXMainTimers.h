#pragma once
// What the main window's timers decide, apart from the window: whether the scheduled scan of
// the favourite folders is due (times are days since 1899-12-30), and whether an update run
// works in the background, which the status bar's indicator shows.
//
// Thread rules: main thread (the running updaters are the main thread's).

// True when the scan is on and more than intervalMinutes have passed since lastScan.
bool FavouriteScanDue(bool doAutoUpdate, int intervalMinutes, double lastScan, double now);

// True when some update run has its progress window hidden (or none to show).
bool AnyRunInBackground();
