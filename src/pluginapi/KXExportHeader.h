#ifndef KX_EXPORT_HEADER_H
#define KX_EXPORT_HEADER_H
/*
 * The binary contract between korvex (the host) and a plug-in library. Both sides build on
 * this one header; it holds declarations only and compiles as C11 and as C++.
 *
 * What crosses the boundary: 32-bit numbers, pointer-sized values (KXNativeUInt: handles,
 * addresses, procedures), zero-terminated UTF-16 texts (char16_t) and the packed records
 * below. Every procedure has C linkage and the platform's one C calling convention. No
 * exception crosses the boundary in either direction: every call returns a number
 * (TKXResult), and each side catches what its own code raises.
 *
 * The layout was designed for 32-bit Windows. Here every field that holds a pointer or a
 * handle is widened to the pointer size; every other field keeps its size and place in the
 * field order. The static assertions at the end fix the offsets on this platform and name
 * the Windows offsets beside them.
 *
 * Windows handles become, here:
 *   window          QWidget* (main window, dock panel): both sides use the same system Qt 6
 *                   in one process; the plug-in uses only Qt's own classes on it
 *   application     QCoreApplication*, the host's application object (main thread)
 *   bitmap, icon,   TKXBitmap*, a plain pixel buffer; an image list is one strip of
 *   image list      square images side by side
 *   mutex           TKXFinalFlag*, a release procedure of the host's (TKXExportArray)
 * No other C++ object crosses the boundary.
 *
 * Plug-in files: the files "<name>.so" in the folder "plugins" beside the program file whose
 * name begins with "fmt_", "gen_", "pl_" or "rep_" (a case-sensitive test of the start of
 * the name); other files are ignored.
 * "gen_" plug-ins load when the host starts, "fmt_" plug-ins when the host first needs a
 * format plug-in, "pl_" and "rep_" plug-ins are listed but never loaded. A loaded library
 * stays loaded until the host ends.
 */

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#ifdef __cplusplus
class QCoreApplication;
class QWidget;
#else
#include <stdbool.h>
#include <uchar.h>
typedef struct QCoreApplication QCoreApplication;
typedef struct QWidget QWidget;
#endif

#ifdef __cplusplus
#define KX_STATIC_ASSERT(cond, text) static_assert(cond, text)
extern "C" {
#else
#define KX_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

/* A 32-bit value on Windows that holds a pointer or a handle: pointer-sized here. */
typedef uintptr_t KXNativeUInt;

/* ---- Library naming and the one export ---------------------------------------------- */

static const char KXPlugInFolder[] = "plugins";
static const char KXPlugInSuffix[] = ".so";
static const char* const KXPlugInPrefixes[4] = {"fmt_", "gen_", "pl_", "rep_"};
static const char KXPlugInInitFunctionName[] = "KXPlugInInitFunction";

#if defined(__GNUC__)
#define KX_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define KX_PLUGIN_EXPORT
#endif

/* Result codes of every call on both sides. */
typedef enum TKXResult {
    prDone = 0,
    prError = 1,        /* an exception was caught, or no handler is installed */
    prNotSupported = 3, /* no procedure for this call or extension; a notification to a
                           plug-in without a notification procedure */
    prFailed = 4        /* failed, or a request nobody recognises */
} TKXResult;

/* Feature bits that the init function returns: bit (1 << type) per TPlugInType. */
typedef enum TPlugInType { ptGeneral = 0, ptFileSupport = 1, ptReport = 2, ptPlayer = 3 } TPlugInType;
typedef uint32_t TPlugInFeatures;
enum { KXPlugInFeatureMask = 0x0F }; /* other bits are ignored; none of these four: unloaded */

/* ---- Shared records --------------------------------------------------------------- */

/* The end of a lent selection: the plug-in calls Release(the flag itself) once. */
typedef struct TKXFinalFlag TKXFinalFlag;
struct TKXFinalFlag {
    void (*Release)(TKXFinalFlag* Flag);
};

/*
 * A picture: Width x Height pixels, row after row without gaps, each pixel a 32-bit
 * 0xAARRGGBB value with premultiplied alpha (QImage::Format_ARGB32_Premultiplied), the
 * pixels following the two counts in the same block (KXBitmapPixels). A bitmap that a
 * plug-in hands over is one block from hcAllocMem of KXBitmapSize bytes; the receiver owns
 * it from then on. Bitmaps the host lends (icons, image lists) stay the host's.
 */
typedef struct TKXBitmap {
    uint32_t Width;
    uint32_t Height;
} TKXBitmap;

#pragma pack(push, 1)

/*
 * One catalogue item as exchanged with a plug-in. ro* fields are information for the
 * plug-in and never taken back; rw* fields may be changed and are taken back into the item
 * when they differ. Times are days since 1899-12-30; durations seconds.
 *
 * Strings: the host fills every one of the 50 string fields (rwArtist to rwEncoder) with a
 * block of its own memory holding a zero-terminated UTF-16 copy; an empty value is a block
 * with the terminating zero alone, never a null pointer. The plug-in never writes into,
 * frees or resizes such a block. To change a string it sends hcAllocMem with the byte size
 * of the new text including its terminating zero (2 bytes per UTF-16 unit) and aResult =
 * KX_EXPORT_FIELD_CELL(record, field), so that the host stores the new block's address in
 * the field, and then writes the text into that block. After the call the host frees every
 * block that the plug-in put into the record and every block of its own.
 *
 * Most fields are unaligned: read and assign them by value, never through a reference or
 * a pointer to the field (KX_EXPORT_FIELD_CELL excepted).
 */
typedef struct TKXExportData {
    uint32_t roDataSize;       /* sizeof(TKXExportData) on this platform: 498 */
    uint32_t roItemID;         /* opaque to the plug-in; the data of hcPausePlayer */
    KXNativeUInt roHandler;    /* the Handler the plug-in passes with hcAllocMem */
    uint32_t rwOperationFlags; /* TKXOperationFlag bits */
    uint8_t rwState;           /* TKXExportState bits */
    uint8_t roMark;            /* the item's flag bits, user flag 0x01 to flag 8 0x80 */
    uint8_t rwRate;            /* rating 0 to 255 */
    double roLastChangeListTime;
    double roLastPlayedTime;
    double roHotPoint;
    double roAddedTime;
    uint16_t rwPlayCount;
    uint16_t rwPlayListEntryCnt;
    uint16_t rwRotation;
    uint32_t roDiscSN;   /* volume serial of the removable disc that holds the file */
    uint32_t rwFileSize; /* bytes, the low 32 bits */
    double rwFileDate;
    double rwTime;     /* duration in seconds */
    int16_t rwBitRate; /* kbit/s */
    uint16_t rwSampleRate;
    uint16_t rwAccesCount;
    uint16_t rwSkipCount;
    uint8_t roDriveType;
    char16_t* rwArtist;
    char16_t* rwAlbumArtist;
    char16_t* rwAlbum;
    char16_t* rwCopyright;
    char16_t* rwCUESheet; /* cue-sheet text stored with the file */
    char16_t* rwGenre;
    char16_t* rwLang;
    char16_t* rwDate;
    char16_t* rwTempo;
    char16_t* rwMod; /* mood */
    char16_t* rwAdditional1;
    char16_t* rwAdditional2;
    char16_t* rwTrackNo;
    char16_t* roFilePath; /* absolute path of the file to read or write */
    char16_t* rwTitle;
    char16_t* rwComment;
    char16_t* rwURL;
    char16_t* rwLirics;
    char16_t* roFileType; /* extension without the dot */
    char16_t* roDriveName;
    char16_t* roFolder;
    char16_t* roFileName; /* without extension */
    char16_t* roTimeStr;
    char16_t* roFileSizeStr;
    char16_t* roLastChangeListTimeStr;
    char16_t* roLastPlayedTimeStr;
    char16_t* roAddedTimeStr;
    char16_t* roHotPointStr;
    char16_t* roFileDateStr;
    char16_t* roStateStr;
    char16_t* roDriveTypeStr;
    char16_t* rwTrackList;
    char16_t* rwGenreTree;
    char16_t* rwGenreComment;
    char16_t* rwFullAlbumName;
    char16_t* rwAlbumComment;
    char16_t* rwAlbumLabel;
    char16_t* rwAlbumType;
    char16_t* rwArtistComment;
    char16_t* rwArtistLang;
    char16_t* rwArtistImgFolder;
    char16_t* rwArtistSub;
    char16_t* rwArtistSubOld;
    char16_t* rwArtistStartDate;
    char16_t* rwArtistSame;
    char16_t* rwArtistAlbums;
    char16_t* rwFileChanelMode; /* channel-mode text */
    char16_t* rwPublisher;
    char16_t* rwComposer;
    char16_t* rwEncoder;
    uint32_t rwBPM; /* beats per minute */
} TKXExportData, *PKXExportData;

/*
 * A selection of catalogue items lent to a plug-in (hcGetSelection, or the host handing it
 * to the picture editor). The records follow the rules of TKXExportData, each filled as for
 * a read with roHandler 0. The plug-in may keep the selection after its procedure returns.
 * When done it sets CancelCount to the number of leading records whose changes the host
 * takes back (0 or -1: none), sets rwOperationFlags ofStateChanged in every record whose
 * rwState it changed, and calls FinalFlag->Release(FinalFlag) once, on the main thread (a
 * plug-in thread hands the call over, see hcGetAppHandle). From then on the array and its
 * records are the host's again: the plug-in touches them no more.
 */
typedef struct TKXExportArray {
    TKXExportData** Items;   /* Count record pointers */
    uint32_t Count;
    TKXFinalFlag* FinalFlag; /* host-owned; the host waits for its release */
    int32_t CancelCount;     /* -1 from the host */
    int32_t Focus;           /* index of the item focused in the host's view, 0 when none */
} TKXExportArray, *PKXExportArray;

/* Property lists (hcSetGetProp, hcSetSetProp); no host operation calls these procedures. */
typedef struct TFileProp {
    char16_t* ValueName;
    char16_t* Value;
    uint16_t ValueFlags;
} TFileProp;
typedef TFileProp TFilePropertyArray[256];
typedef TFilePropertyArray* PFilePropertyArray;
typedef struct TFilePropertys {
    PFilePropertyArray Propertys;
    uint32_t PropCount;
    KXNativeUInt Handler;
} TFilePropertys, *PFilePropertys;

/* The client area of a dock panel (pnDockResized). */
typedef struct TKXRect {
    int32_t Left, Top, Right, Bottom;
} TKXRect;

#pragma pack(pop)

enum { KXExportStringCount = 50 }; /* rwArtist to rwEncoder, back to back */

/* rwOperationFlags; other bits are 0 from the host and ignored when taken back. */
typedef enum TKXOperationFlag {
    /* Set by the host: an add run reads the new item's file for the first time. Values
       the catalogue otherwise keeps for itself, such as the rating, are taken from the tag
       only then. */
    ofFirstReading = 0x01,
    /* Set by the plug-in: it changed rwState (a picture added or removed), and the host
       stores rwState even when it equals the value the host saw before. */
    ofStateChanged = 0x02
} TKXOperationFlag;

/* rwState: the catalogue item's state bits. */
typedef enum TKXExportState {
    esDiffersFromTag = 0x01,
    esMayBeDamaged = 0x02,
    esNoTag = 0x04,
    esHasPicture = 0x08,
    esVirtual = 0x10, /* a track cut out of a cue sheet */
    esBrokenLink = 0x20
} TKXExportState;

/* ---- Procedures ------------------------------------------------------------------------ */

/*
 * The host callback (plug-in to host, codes TKXHostRequest) and the plug-in's notification
 * procedure (host to plug-in, codes TKXPlugInNotification). aResult is the address of a
 * pointer-sized cell of the caller's; it may be unaligned (hcAllocMem points it into a
 * packed record), so both sides reach it through KXGetCell and KXSetCell only.
 */
typedef uint32_t (*TKXPluginCallBackProc)(KXNativeUInt Handler, uint32_t kxAction, KXNativeUInt data,
                                          KXNativeUInt* aResult);
/* Tag reading (hcSetReadTag) and writing (hcSetWriteTag) of the file roFilePath. 0: done;
   any other value: not done (a failed read tries the next plug-in that claims the
   extension). Only a read that answers 0 is taken back into the catalogue. */
typedef int32_t (*TExportDataProc)(PKXExportData data);
/* Settings (hcSetConfig), Handler = the plug-in's own handle: CfgType ctSettingsDialog
   opens the settings dialog modally; the host sends no other CfgType and ignores the
   result. */
typedef int32_t (*TConfigProc)(KXNativeUInt Handler, uint16_t CfgType);
/* Property lists: fill or store FilePropertys; 0: done. */
typedef int32_t (*TFilePropProc)(PFilePropertys FilePropertys);
/* Cover drawing (hcSetDrawAlbumArt): true with *Bitmap = a new TKXBitmap of at most
   ThumbWidth x ThumbHeiht pixels, which the host owns from then on; false with
   *Bitmap = 0. */
typedef bool (*TKXDrawAlbumArt)(const char16_t* FileName, TKXBitmap** Bitmap, uint32_t ThumbWidth,
                                uint32_t ThumbHeiht);
/* Picture editor (hcSetAlbumArtEdit): takes over a selection, see TKXExportArray; the
   editor is not modal, and the result is not read. */
typedef bool (*TKXEditFilesEditProc)(PKXExportArray Files);

enum { ctSettingsDialog = 2 };

/*
 * The one export. The host calls it once, right after loading the library: for a "gen_"
 * plug-in on the main thread at start, for a "fmt_" plug-in on the first thread that needs
 * format plug-ins (an update worker or the cover loader may be that thread).
 * Handler: the host's handle of this plug-in, valid while the host runs; the plug-in passes
 * it unchanged as Handler of every later request (hcAllocMem and hcFreeMem excepted, where
 * the host ignores it). CallBack: the host callback for every request.
 * During the call the plug-in registers its procedures and data with requests, then returns
 * its TPlugInFeatures. A missing export leaves the library loaded without features.
 * The plug-in defines it in one of its files; this declaration gives it C linkage and
 * makes it visible outside the library.
 */
typedef uint32_t (*TKXPlugInInitFunction)(KXNativeUInt Handler, TKXPluginCallBackProc CallBack);
KX_PLUGIN_EXPORT uint32_t KXPlugInInitFunction(KXNativeUInt Handler, TKXPluginCallBackProc CallBack);

/*
 * Requests: CallBack(Handler, code, data, aResult). Every request answers prDone unless
 * said otherwise; prError when the host raised while answering, or when a request for the
 * main window finds no handler installed. A registration replaces an earlier one of the
 * same code. Texts of hcSetExtensions, hcSetName and hcSetDescription are copied at once;
 * the plug-in keeps ownership of its strings and of the procedures it registers.
 * Threads: registrations, hcAllocMem and hcFreeMem from any thread (from the read, write
 * and cover-drawing procedures among them); the requests answered
 * by the main window (6, 7, 10, 12, 14 to 18) from the main thread only.
 */
typedef enum TKXHostRequest {
    hcSetReadTag = 1,          /* data: a TExportDataProc */
    hcSetWriteTag = 2,         /* data: a TExportDataProc */
    hcSetConfig = 3,           /* data: a TConfigProc */
    hcSetGetProp = 4,          /* data: a TFilePropProc */
    hcSetSetProp = 5,          /* data: a TFilePropProc */
    hcGetMainWindow = 6,       /* cell := the main window, a QWidget* */
    hcGetMainWindowAlias = 7,  /* the same answer as hcGetMainWindow */
    hcSetExtensions = 8,       /* data: const char16_t*, extensions without dots separated by
                                  commas; replaces the list; "mp3,ogg," also claims the empty
                                  extension */
    hcAllocMem = 9,            /* data: a byte count; cell := a new host block of that size,
                                  which belongs to the host from then on */
    hcCreateDockPanel = 10,    /* data: address of two const char16_t*, panel name then
                                  caption; cell := the panel's QWidget*, which the host owns
                                  (see the dock panel rule below) */
    hcSetCallBack = 11,        /* data: the plug-in's TKXPluginCallBackProc for notifications */
    hcGetImageList = 12,       /* data: ilToolImages or ilTreeImages; cell := a const
                                  TKXBitmap*, the images side by side, image i at x =
                                  i * Height, kept by the host; prFailed (cell unchanged)
                                  for other data */
    hcFreeMem = 13,            /* cell holds the address of a block from hcAllocMem that the
                                  plug-in did not store in a record: frees it */
    hcGetProgramIcon = 14,     /* data: piExtraLarge, piLarge, piSmall; cell := a const
                                  TKXBitmap* of 48, 32 or 16 pixels square, kept by the host,
                                  the same one on every call; prFailed (cell unchanged)
                                  otherwise */
    hcGetAppHandle = 15,       /* cell := the host's QCoreApplication*; a plug-in thread runs
                                  code on the main thread by a blocking queued call to it */
    hcGetSelection = 16,       /* cell := a TKXExportArray* of the active view's selection,
                                  lent as TKXExportArray says, or 0 when the active control
                                  shows no catalogue items; an empty array too must be
                                  released */
    hcPausePlayer = 17,        /* data: an item ID (roItemID), or 0 for any item: sent before
                                  the plug-in writes that item's file; unless a pause is
                                  already held, a player playing it keeps its position and
                                  state and stops */
    hcResumePlayer = 18,       /* ends that pause: a still stopped player resumes */
    hcSetDrawAlbumArt = 19,    /* data: a TKXDrawAlbumArt */
    hcSetAlbumArtEdit = 20,    /* data: a TKXEditFilesEditProc */
    hcSetName = 21,            /* data: const char16_t*, the display name */
    hcSetDescription = 22      /* data: const char16_t*, the description */
    /* 0 and 23 on go to the main window's request handler, which answers prFailed. */
} TKXHostRequest;

/* data of hcGetImageList and hcGetProgramIcon */
typedef enum TKXImageListKind { ilToolImages = 0, ilTreeImages = 1 } TKXImageListKind;
typedef enum TKXProgramIconSize { piExtraLarge = 1, piLarge = 2, piSmall = 3 } TKXProgramIconSize;

/*
 * Dock panels: the panel of hcCreateDockPanel and any widgets the plug-in builds on it are
 * part of the host's widget tree; the host deletes the panel with its children before it
 * frees the library. A plug-in that keeps pointers to its widgets on the panel watches
 * their destruction (QPointer) rather than deleting them at library end.
 */

/*
 * Notifications: NotifyProc(Handler = the plug-in's own handle, code, data, aResult), on
 * the main thread. Broadcasts go to every loaded plug-in with a notification procedure, in
 * list order; a plug-in decides by the panel whether it is its own. Results are ignored.
 */
typedef enum TKXPlugInNotification {
    pnDockResized = 1,    /* data: the panel's QWidget*; cell holds the address of a TKXRect,
                             the panel's client area, valid during the call */
    pnItemFocused = 2,    /* data: the newly focused item's TKXExportData*, filled as for a
                             read with roHandler 0, valid during the call only; 0 when no
                             item has the focus */
    pnDockVisibility = 4, /* data: the panel's QWidget*; cell: all bits set when the panel and
                             its parent are visible, else 0 */
    pnShowAbout = 5       /* to one plug-in: show details of yourself */
} TKXPlugInNotification;

/*
 * Which thread calls what: the read procedure runs on update workers and on whatever
 * thread asks the cue-sheet cache for a sheet stored in an audio file; the write procedure
 * on the tag-write worker; several of them may run at once, each with its own record, and
 * the host holds no lock around them. TKXDrawAlbumArt runs on the host's cover loader
 * thread at idle priority. The notification procedure, the settings procedure and the
 * picture editor run on the main thread.
 */

/* ---- Helpers for the pointer-sized cell ------------------------------------------------ */

static inline KXNativeUInt KXGetCell(const void* cell)
{
    KXNativeUInt value;
    memcpy(&value, cell, sizeof value);
    return value;
}

static inline void KXSetCell(void* cell, KXNativeUInt value)
{
    memcpy(cell, &value, sizeof value);
}

static inline size_t KXBitmapSize(uint32_t Width, uint32_t Height)
{
    return sizeof(TKXBitmap) + (size_t)Width * Height * sizeof(uint32_t);
}

static inline uint32_t* KXBitmapPixels(const TKXBitmap* Bitmap)
{
    return (uint32_t*)(void*)(Bitmap + 1);
}

/* The cell of a record's field, for hcAllocMem; the field may be unaligned. */
#define KX_EXPORT_FIELD_CELL(record, field) \
    ((KXNativeUInt*)(void*)((char*)(record) + offsetof(TKXExportData, field)))

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout on this platform, Windows (32-bit) values in the comments ------------------ */

#define KX_ASSERT_AT(record, field, offset) \
    KX_STATIC_ASSERT(offsetof(record, field) == (offset), #record "." #field " moved")

KX_STATIC_ASSERT(sizeof(char16_t) == 2, "UTF-16 units are 2 bytes");
KX_STATIC_ASSERT(sizeof(KXNativeUInt) == sizeof(void*), "cells hold a pointer");
KX_STATIC_ASSERT(sizeof(void*) == 8, "the offsets below are those of a 64-bit platform");

KX_STATIC_ASSERT(sizeof(TKXExportData) == 498, "TKXExportData is 498 bytes (Windows 294)");
KX_ASSERT_AT(TKXExportData, roDataSize, 0);                /* Windows 0 */
KX_ASSERT_AT(TKXExportData, roItemID, 4);                  /* 4 */
KX_ASSERT_AT(TKXExportData, roHandler, 8);                 /* 8, 4 bytes there */
KX_ASSERT_AT(TKXExportData, rwOperationFlags, 16);         /* 12 */
KX_ASSERT_AT(TKXExportData, rwState, 20);                  /* 16 */
KX_ASSERT_AT(TKXExportData, roMark, 21);                   /* 17 */
KX_ASSERT_AT(TKXExportData, rwRate, 22);                   /* 18 */
KX_ASSERT_AT(TKXExportData, roLastChangeListTime, 23);     /* 19 */
KX_ASSERT_AT(TKXExportData, roLastPlayedTime, 31);         /* 27 */
KX_ASSERT_AT(TKXExportData, roHotPoint, 39);               /* 35 */
KX_ASSERT_AT(TKXExportData, roAddedTime, 47);              /* 43 */
KX_ASSERT_AT(TKXExportData, rwPlayCount, 55);              /* 51 */
KX_ASSERT_AT(TKXExportData, rwPlayListEntryCnt, 57);       /* 53 */
KX_ASSERT_AT(TKXExportData, rwRotation, 59);               /* 55 */
KX_ASSERT_AT(TKXExportData, roDiscSN, 61);                 /* 57 */
KX_ASSERT_AT(TKXExportData, rwFileSize, 65);               /* 61 */
KX_ASSERT_AT(TKXExportData, rwFileDate, 69);               /* 65 */
KX_ASSERT_AT(TKXExportData, rwTime, 77);                   /* 73 */
KX_ASSERT_AT(TKXExportData, rwBitRate, 85);                /* 81 */
KX_ASSERT_AT(TKXExportData, rwSampleRate, 87);             /* 83 */
KX_ASSERT_AT(TKXExportData, rwAccesCount, 89);             /* 85 */
KX_ASSERT_AT(TKXExportData, rwSkipCount, 91);              /* 87 */
KX_ASSERT_AT(TKXExportData, roDriveType, 93);              /* 89 */
/* The 50 strings: 8 bytes each from 94 here, 4 bytes each from 90 on Windows. */
KX_ASSERT_AT(TKXExportData, rwArtist, 94);                 /* 90 */
KX_ASSERT_AT(TKXExportData, rwAlbumArtist, 102);           /* 94 */
KX_ASSERT_AT(TKXExportData, rwAlbum, 110);                 /* 98 */
KX_ASSERT_AT(TKXExportData, rwCopyright, 118);             /* 102 */
KX_ASSERT_AT(TKXExportData, rwCUESheet, 126);              /* 106 */
KX_ASSERT_AT(TKXExportData, rwGenre, 134);                 /* 110 */
KX_ASSERT_AT(TKXExportData, rwLang, 142);                  /* 114 */
KX_ASSERT_AT(TKXExportData, rwDate, 150);                  /* 118 */
KX_ASSERT_AT(TKXExportData, rwTempo, 158);                 /* 122 */
KX_ASSERT_AT(TKXExportData, rwMod, 166);                   /* 126 */
KX_ASSERT_AT(TKXExportData, rwAdditional1, 174);           /* 130 */
KX_ASSERT_AT(TKXExportData, rwAdditional2, 182);           /* 134 */
KX_ASSERT_AT(TKXExportData, rwTrackNo, 190);               /* 138 */
KX_ASSERT_AT(TKXExportData, roFilePath, 198);              /* 142 */
KX_ASSERT_AT(TKXExportData, rwTitle, 206);                 /* 146 */
KX_ASSERT_AT(TKXExportData, rwComment, 214);               /* 150 */
KX_ASSERT_AT(TKXExportData, rwURL, 222);                   /* 154 */
KX_ASSERT_AT(TKXExportData, rwLirics, 230);                /* 158 */
KX_ASSERT_AT(TKXExportData, roFileType, 238);              /* 162 */
KX_ASSERT_AT(TKXExportData, roDriveName, 246);             /* 166 */
KX_ASSERT_AT(TKXExportData, roFolder, 254);                /* 170 */
KX_ASSERT_AT(TKXExportData, roFileName, 262);              /* 174 */
KX_ASSERT_AT(TKXExportData, roTimeStr, 270);               /* 178 */
KX_ASSERT_AT(TKXExportData, roFileSizeStr, 278);           /* 182 */
KX_ASSERT_AT(TKXExportData, roLastChangeListTimeStr, 286); /* 186 */
KX_ASSERT_AT(TKXExportData, roLastPlayedTimeStr, 294);     /* 190 */
KX_ASSERT_AT(TKXExportData, roAddedTimeStr, 302);          /* 194 */
KX_ASSERT_AT(TKXExportData, roHotPointStr, 310);           /* 198 */
KX_ASSERT_AT(TKXExportData, roFileDateStr, 318);           /* 202 */
KX_ASSERT_AT(TKXExportData, roStateStr, 326);              /* 206 */
KX_ASSERT_AT(TKXExportData, roDriveTypeStr, 334);          /* 210 */
KX_ASSERT_AT(TKXExportData, rwTrackList, 342);             /* 214 */
KX_ASSERT_AT(TKXExportData, rwGenreTree, 350);             /* 218 */
KX_ASSERT_AT(TKXExportData, rwGenreComment, 358);          /* 222 */
KX_ASSERT_AT(TKXExportData, rwFullAlbumName, 366);         /* 226 */
KX_ASSERT_AT(TKXExportData, rwAlbumComment, 374);          /* 230 */
KX_ASSERT_AT(TKXExportData, rwAlbumLabel, 382);            /* 234 */
KX_ASSERT_AT(TKXExportData, rwAlbumType, 390);             /* 238 */
KX_ASSERT_AT(TKXExportData, rwArtistComment, 398);         /* 242 */
KX_ASSERT_AT(TKXExportData, rwArtistLang, 406);            /* 246 */
KX_ASSERT_AT(TKXExportData, rwArtistImgFolder, 414);       /* 250 */
KX_ASSERT_AT(TKXExportData, rwArtistSub, 422);             /* 254 */
KX_ASSERT_AT(TKXExportData, rwArtistSubOld, 430);          /* 258 */
KX_ASSERT_AT(TKXExportData, rwArtistStartDate, 438);       /* 262 */
KX_ASSERT_AT(TKXExportData, rwArtistSame, 446);            /* 266 */
KX_ASSERT_AT(TKXExportData, rwArtistAlbums, 454);          /* 270 */
KX_ASSERT_AT(TKXExportData, rwFileChanelMode, 462);        /* 274 */
KX_ASSERT_AT(TKXExportData, rwPublisher, 470);             /* 278 */
KX_ASSERT_AT(TKXExportData, rwComposer, 478);              /* 282 */
KX_ASSERT_AT(TKXExportData, rwEncoder, 486);               /* 286 */
KX_ASSERT_AT(TKXExportData, rwBPM, 494);                   /* 290 */
KX_STATIC_ASSERT(offsetof(TKXExportData, rwBPM) - offsetof(TKXExportData, rwArtist)
                     == KXExportStringCount * sizeof(char16_t*),
                 "the string fields lie back to back");

KX_STATIC_ASSERT(sizeof(TKXExportArray) == 28, "TKXExportArray is 28 bytes (Windows 20)");
KX_ASSERT_AT(TKXExportArray, Items, 0);       /* 0 */
KX_ASSERT_AT(TKXExportArray, Count, 8);       /* 4 */
KX_ASSERT_AT(TKXExportArray, FinalFlag, 12);  /* 8 */
KX_ASSERT_AT(TKXExportArray, CancelCount, 20); /* 12 */
KX_ASSERT_AT(TKXExportArray, Focus, 24);      /* 16 */

KX_STATIC_ASSERT(sizeof(TFileProp) == 18, "TFileProp is 18 bytes (Windows 10)");
KX_ASSERT_AT(TFileProp, ValueName, 0);  /* 0 */
KX_ASSERT_AT(TFileProp, Value, 8);      /* 4 */
KX_ASSERT_AT(TFileProp, ValueFlags, 16); /* 8 */
KX_STATIC_ASSERT(sizeof(TFilePropertyArray) == 256 * 18, "256 properties");

KX_STATIC_ASSERT(sizeof(TFilePropertys) == 20, "TFilePropertys is 20 bytes (Windows 12)");
KX_ASSERT_AT(TFilePropertys, Propertys, 0); /* 0 */
KX_ASSERT_AT(TFilePropertys, PropCount, 8); /* 4 */
KX_ASSERT_AT(TFilePropertys, Handler, 12);  /* 8 */

KX_STATIC_ASSERT(sizeof(TKXRect) == 16, "TKXRect is 16 bytes, as on Windows");
KX_STATIC_ASSERT(sizeof(TKXBitmap) == 8, "the pixels follow 8 bytes of counts");

#endif /* KX_EXPORT_HEADER_H */
