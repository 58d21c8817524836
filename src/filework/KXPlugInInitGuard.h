#pragma once
// Keeps a plug-in whose loading crashed the program from crashing it again. A signal raised
// by a library's start code or init function cannot be caught safely inside the process, so
// the host leaves a marker file while it loads a library and removes it when the init call
// has returned. A marker that survives names the library that brought the previous run down:
// the next run reports that library and skips it for as long as the file stays the same
// (same size and modification time); a replaced library is tried again.
//
// Thread rules: any thread; markers of different libraries never share a file.

#include <QString>

class TKXPlugInInitGuard
{
public:
    // folder: where the marker files live; created when needed.
    explicit TKXPlugInInitGuard(const QString& folder);

    // The default folder: "korvex/plugin-init" in the user's cache folder.
    static QString DefaultFolder();

    // Turns markers left by an earlier run into quarantine entries. Called once at start,
    // before any library of this run is loaded.
    void CollectCrashes();

    // True when the library crashed an earlier run and has not changed since.
    bool Quarantined(const QString& libraryPath) const;
    void BeginLoad(const QString& libraryPath) const;
    void EndLoad(const QString& libraryPath) const;

    const QString& Folder() const { return FFolder; }

private:
    QString MarkerPath(const QString& libraryPath, const char* suffix) const;

    QString FFolder;
};
