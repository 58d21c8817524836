#pragma once
// Registers the drivers of the outside players, Winamp then AIMP, in PlayersList. The program
// calls it once at start, before any window; the drivers read their program paths from the
// registry now and write them back when the list frees them.
//
// Main thread.

void RegisterOutsidePlayerDrivers();
