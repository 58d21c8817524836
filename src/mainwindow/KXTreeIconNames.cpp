#include "mainwindow/KXTreeIconNames.h"

#include <algorithm>
#include <iterator>

namespace {

struct TTreeIcon
{
    int Index;
    const char* Name;
};

// Each index is written out, so that an entry added or removed never moves the others.
constexpr TTreeIcon TreeIcons[] = {
    // The track and its tags.
    {0, "audio-x-generic"},                // title; also the level of the duplicates page
    {1, "view-media-artist"},              // artist
    {2, "media-optical-audio"},            // album; the albums of one artist
    {3, "favorite-genres-amarok"},         // genre
    {4, "view-calendar"},                  // date of release
    {5, "edit-comment"},                   // comment
    {6, "format-list-ordered"},            // track number
    {7, "set-language"},                   // language
    {8, "chronometer"},                    // tempo

    // The file.
    {9, "measure"},                        // file size
    {10, "player-time"},                   // duration
    {11, "kt-speed-limits"},               // bit rate
    {12, "filename-sample-rate"},          // sample rate
    {13, "edit-rename"},                   // file name
    {14, "folder"},                        // folder; the page of the folder tree
    {15, "drive-partition"},               // drive name
    {16, "edit-copy-path"},                // file path
    {17, "filename-filetype-amarok"},      // file type
    {18, "document-open-recent"},          // date of the file

    // Playing and the catalogue's own record of the track.
    {19, "media-playlist-repeat"},         // rotation
    {20, "rating"},                        // rating
    {21, "amarok_playcount"},              // play count
    {22, "filename-last-played"},          // last played
    {23, "media-playlist-append"},         // entries in play lists
    {24, "clock"},                         // last change
    {25, "document-import"},               // added to the catalogue
    {26, "view-barcode"},                  // serial number of the disc
    {27, "drive-harddisk"},                // drive type; a local drive
    {28, "flag"},                          // marks
    {29, "dialog-information"},            // state of the record
    {30, "view-media-lyrics"},             // lyrics
    {31, "tag-edit"},                      // additional field 1
    {32, "tag-properties"},                // additional field 2

    // Tree nodes of their own kind and list fillings.
    {35, "view-media-playlist"},           // a play list; the page of play lists
    {36, "code-context"},                  // a level template
    {37, "view-list-icons"},               // the other group; a selection of several nodes
    {38, "tag-folder"},                    // a folder of play lists
    {39, "drive-removable-media"},         // a removable drive or RAM disk
    {40, "media-eject"},                   // a CD-ROM drive
    {41, "network-workgroup"},             // the network neighbourhood; a server
    {42, "folder-network"},                // a network drive or share
    {43, "folder-documents"},              // the files lying in a folder beside its subfolders
    {44, "view-list-details"},             // track list; an edited list, the play history, files to tag

    // More fields and counters; pictures of the HTML panes.
    {45, "meeting-organizer"},             // album artist; the artist index page
    {46, "edit-link"},                     // web address
    {47, "view-calendar-special-occasion"}, // date of rating
    {48, "document-preview"},              // access count
    {49, "media-skip-forward"},            // skip count
    {50, "filename-moodbar"},              // mood
    {52, "view-media-equalizer"},          // an equalizer preset
    {63, "remove-link"},                   // broken link; the recently added albums page
    {64, "dialog-warning"},                // a warning; the duplicates page
    {70, "view-list-tree"},                // genre hierarchy
    {81, "license"},                       // copyright
    {83, "filename-bpm-amarok"},           // beats per minute
    {84, "media-optical-mixed-cd"},        // album type; the compilations page
    {85, "view-sort-ascending-name"},      // the album index page
    {91, "amarok_lyrics"},                 // the lyrics heading of the track information
    {94, "filename-composer-amarok"},      // composer

    // Page tabs, search results and artist, album and genre details.
    {96, "tab-new"},                       // a new, empty tab
    {100, "label-amarok"},                 // album label
    {104, "edit-find"},                    // a search or run result; the filter page
    {105, "media-playlist-play"},          // the list of the play list now playing
    {106, "photos-amarok"},                // folder of the artist's pictures
    {107, "user-properties"},              // about the artist
    {108, "documentinfo"},                 // about the album
    {109, "globe"},                        // the artist's country
    {110, "edit-select-all"},              // the all-records node
    {111, "dialog-messages"},              // about the genre
    {112, "media-optical"},                // full album name
    {113, "system-users"},                 // members of the band
    {114, "user-offline"},                 // former members
    {115, "view-calendar-birthday"},       // the band's start; months of the recently played page
    {116, "similarartists-amarok"},        // similar artists
    {117, "media-random-albums-amarok"},   // discography
    {118, "audio-volume-high"},            // channel mode
    {119, "run-build"},                    // encoder
    {120, "application-x-cue"},            // cue sheet; its virtual tracks
    {125, "flag-red"},                     // user flag; the marked files
    {126, "view-media-publisher"},         // publisher

    // Filters and the last flags.
    {144, "view-filter"},                  // a filter node; the filter tree
    {148, "emblem-important"},             // explicit lyrics
    {149, "view-hidden"},                  // hidden
};

// What an index that nothing uses shows.
constexpr const char* PlainIcon = "draw-circle";

QStringList BuildTreeIconNames()
{
    const auto last = std::max_element(std::begin(TreeIcons), std::end(TreeIcons),
        [](const TTreeIcon& a, const TTreeIcon& b) { return a.Index < b.Index; });
    QStringList names(last->Index + 1, QString::fromLatin1(PlainIcon));
    for (const TTreeIcon& icon : TreeIcons) {
        Q_ASSERT(names[icon.Index] == QLatin1String(PlainIcon)); // each index once
        names[icon.Index] = QString::fromLatin1(icon.Name);
    }
    return names;
}

} // namespace

QString UnusedTreeIconName()
{
    return QString::fromLatin1(PlainIcon);
}

const QStringList& TreeIconNames()
{
    static const QStringList names = BuildTreeIconNames();
    return names;
}
