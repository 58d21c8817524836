#pragma once
// The main window's general settings: the values in the root key "Software\BROX\Korvex" of
// the current user, read once at start (after the plug-ins, before the catalogue file) and
// written at exit, all as text through the INI-style wrapper (Booleans "1"/"0", numbers in
// decimal). A missing or unreadable value keeps what the field holds when Load runs, so the
// caller presets the values that default to a control's current state (the docks).
//
// What the engine waits for is handed to its owner by ApplyToEngine (the catalogue file's
// options, the plug-ins' black list, the finder's prefixes) and ApplyToAddRun.
//
// Thread rules: main thread only.

#include "platform/RegIniFile.h"

#include <QString>
#include <QStringList>

class TDBAddFilesThread;
class TKXDataBase;
class TKXPlugInManager;

inline QString KorvexRootKey() { return QStringLiteral("Software\\BROX\\Korvex"); }

struct TKXMainSettings
{
    QString DBFileName;
    bool TotalCmdUse = false;
    QString TotalCmdPlacement;
    bool TotalCmdNeedSetRihtPanel = false;
    QString TotalCmdRightPanel; // the key's default value
    int DefShrinkMode = 2;
    int AlbumCoverWidth = 128;
    int AlbumCoverHeight = 128;
    bool ShowAlbumArtAtLastDirLevel = false;
    QString AdTxtFmt = QStringLiteral("Композиций - %7\r\n(%3, %2)");
    bool DBAutoSaveAllTime = false;
    bool LeftMultiDock = true;
    bool RightMultiDock = true;
    bool BottomMultiDock = true;
    bool TBXAlignmentPanel2 = true;
    bool RefreshFileTypeOnStartup = true; // read only
    bool MinimizeToTrayIfPlayerActive = false;
    bool MinimizeToTray = false;
    QString ForceOpenFileName;
    bool ForceOpenFile = false;
    QStringList RecentFiles;
    QStringList FindList;
    int PageIndex = 0;
    bool HasActivePage = true; // "PageIndex" is written only while a page is active
    int BottomPanelPage = 0;
    bool DBAutoSave = true;
    QString CurTheme = QStringLiteral("Default");
    int VolumeMode = 0;
    bool AutoFillfkxAlbumArtist = true;
    bool AutoFillfkxAlbumType = true;
    bool AutoFillfkxGenreTree = true;
    bool AutoFillfkxLang = true;
    bool AutoFillFieldsOnUpdate = true;
    bool AutoTagOnUpdate = true;
    bool AddUncnownPlayedFileToDB = true;
    bool AutoDeleteDeadOnUpdate = false;
    bool ZpBackground = true;
    bool RenameDlgNoRename = false;
    bool AutoCheckUpdates = true;
    int KXPlayerTrackBarWidth = 158;
    int KXVolumeTrackBarWidth = 93;
    int FindEditWidth = 121;
    int TBXFrameBox1Width = 185;
    int StructTreePage = 0;
    bool DoAutoUpdate = false;
    int AutoUpdateInterval = 360;
    QString Palyer; // written only; the catalogue side of playing reads it
    bool KXDBShowHiden = false;
    bool KXDBShowCensured = false;
    QString ExtBlackList;
    QString ArtistIgnorPrefics = QStringLiteral("the\r\ndj");
    bool KXFileDirectAccesWrite = true;
    bool KXUseBacupFiles = true;

    void Load(const TRegIniFile& ini);
    void Save(TRegIniFile& ini) const;

    // The catalogue file's options, the catalogue's visibility switches, the plug-ins' black
    // list and the artist prefixes of the finder.
    void ApplyToEngine(TKXDataBase& dataBase, TKXPlugInManager& plugIns) const;
    void ApplyToAddRun(TDBAddFilesThread& run) const;
};

// The text with environment-variable references (%NAME%) expanded, then trimmed; an unknown
// variable stays as written.
QString ExpandEnvText(const QString& text);
