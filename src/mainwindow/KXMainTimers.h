#pragma once
// What the main window's once-a-second timer decides, apart from the window: whether the
// scheduled scan of the favourite folders is due. Times are days since 1899-12-30.
//
// Thread rules: none (no state).

// True when the scan is on and more than intervalMinutes have passed since lastScan.
bool FavouriteScanDue(bool doAutoUpdate, int intervalMinutes, double lastScan, double now);
