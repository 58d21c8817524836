#pragma once
// Which record field holds which tag field, for both directions. The first seven rows are
// always copied; the others only when the tag kind supports the field. The number fields
// rwBPM (tfBPM) and rwRate (tfRating) are copied by the procedures themselves.

#include "AudioTypes.h"
#include "pluginapi/KXExportHeader.h"

#include <array>
#include <cstddef>

struct TTagFieldMapRow {
    size_t Offset; // of the record's string field
    TTagField Field;
    bool Always;
};

inline constexpr std::array<TTagFieldMapRow, 14> TagFieldMap{{
    {offsetof(TKXExportData, rwTrackNo), tfTrack, true},
    {offsetof(TKXExportData, rwTitle), tfTitle, true},
    {offsetof(TKXExportData, rwArtist), tfArtist, true},
    {offsetof(TKXExportData, rwAlbum), tfAlbum, true},
    {offsetof(TKXExportData, rwDate), tfYear, true},
    {offsetof(TKXExportData, rwComment), tfComment, true},
    {offsetof(TKXExportData, rwGenre), tfGenre, true},
    {offsetof(TKXExportData, rwLirics), tfLyrics, false},
    {offsetof(TKXExportData, rwCopyright), tfCopyright, false},
    {offsetof(TKXExportData, rwLang), tfLanguage, false},
    {offsetof(TKXExportData, rwURL), tfURL, false},
    {offsetof(TKXExportData, rwAlbumArtist), tfAlbumArtist, false},
    {offsetof(TKXExportData, rwComposer), tfComposer, false},
    {offsetof(TKXExportData, rwPublisher), tfPublisher, false},
}};
