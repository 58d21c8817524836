#pragma once
// A reproducible music collection of any size for benchmarks and tests: albums of twelve
// tracks in artist folders on a few drives and a network share, with Russian and Latin
// names, a skewed artist distribution (a few artists hold many albums), genres from the
// built-in hierarchy, years, labels, composers and encoders. Item i is a pure function of
// the seed and i, so callers can visit the collection in any order without holding it.

#include "catalogue/KXDataBase.h"

#include <QString>

#include <cstdint>
#include <vector>

struct TGeneratedItem
{
    QString Path;
    QString Title, Track, Comment;
    QString Artist, AlbumArtist, Album, FullAlbumName, Genre, Date, Lang, Tempo, Mod;
    QString Encoder, ChanelMode, Publisher, Composer;
    double Time = 0;
    uint32_t FileSize = 0;
    int16_t BitRate = 0;
    uint16_t SampleRate = 0;
    uint8_t Rate = 0;
};

class TCatalogueGenerator
{
public:
    explicit TCatalogueGenerator(int itemCount, uint64_t seed = 1);

    int ItemCount() const { return FItemCount; }
    TGeneratedItem Item(int index) const;
    QString Path(int index) const;

    // Indexes 0 to count - 1 in path order of the generated paths (as the catalogue sorts
    // them) and in a random order.
    std::vector<int> PathOrder() const;
    std::vector<int> RandomOrder() const;

    // Adds item index to the catalogue and fills its fields; nil when the path is present.
    static TDBFieldID AddTo(TKXDataBase& db, const TGeneratedItem& item);
    // UTF-16 bytes of the texts an item adds of its own (its strings, not dictionary values).
    static size_t OwnTextBytes(const TGeneratedItem& item);

private:
    QString Name(uint64_t key, int words) const;
    uint64_t Hash(uint64_t a, uint64_t b = 0) const;

    int FItemCount;
    uint64_t FSeed;
    int FArtistCount;
};

// The generated collection of itemCount items (seed 1) added in path order, made once per
// process and shared by the benchmarks of one program.
TKXDataBase& SharedGeneratedCatalogue(int itemCount);

// UTF-16 bytes of every value held by the catalogue's dictionaries.
size_t DictionaryTextBytes(const TKXDataBase& db);
