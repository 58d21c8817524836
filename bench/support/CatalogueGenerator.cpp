/*
 * Derives the fields of a synthetic track from hashes of the seed with its track, album or artist
 * number, so the generator itself stores no items. Item does the main work: Path builds a whole
 * item to read its path, PathOrder sorts those paths, and AddTo writes an item into a catalogue.
 * Album-wide fields hash the album key and artist-wide ones the artist key, which keeps the tracks
 * of an album consistent. SharedGeneratedCatalogue joins these steps inside one update and keeps
 * the result.
 */
#include "CatalogueGenerator.h"

#include "items/KXGenres.h"
#include "items/KXPathOrder.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>

namespace {

constexpr int TracksPerAlbum = 12;

// Name and Item pick from these tables with literal moduli, 20 for both syllable tables, so a
// change in a table's length needs the same change there.
const char16_t* const LatinSyllables[] = {
    u"ka", u"ro", u"mi", u"tel", u"son", u"ar", u"den", u"lo", u"vin", u"sha", u"bel", u"tor",
    u"ne", u"qui", u"sta", u"mor", u"en", u"ly", u"gra", u"vo",
};
const char16_t* const CyrillicSyllables[] = {
    u"ка", u"ро", u"ми", u"тель", u"сон", u"ар", u"день", u"ло", u"вин", u"ша", u"бел", u"тор",
    u"не", u"ёж", u"ста", u"мор", u"ень", u"лы", u"гра", u"во",
};
const char16_t* const Roots[] = {u"D:\\Music\\", u"E:\\Архив\\Музыка\\", u"\\\\nas\\music\\", u"D:\\Music\\Rips\\"};
// Repeated entries act as weights: 7 of 11 albums on average are mp3 and 2 of 11 flac.
const char16_t* const Extensions[] = {u".mp3", u".mp3", u".mp3", u".mp3", u".mp3", u".mp3", u".mp3", u".flac", u".flac", u".ogg", u".m4a"};
const char16_t* const Langs[] = {u"Русский", u"English", u"Deutsch", u"Français", u"Español", u"Українська"};
const char16_t* const Encoders[] = {u"LAME 3.99", u"LAME 3.100", u"FLAC 1.3.2", u"libvorbis", u"iTunes 12", u"Xing"};
const char16_t* const Modes[] = {u"Joint Stereo", u"Stereo", u"Mono", u"Dual Channel"};
const char16_t* const Tempos[] = {u"Медленно", u"Умеренно", u"Быстро"};
const char16_t* const Mods[] = {u"Грусть", u"Радость", u"Драйв", u"Спокойствие"};

QString Capitalised(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

} // namespace

// One artist per hundred items, but at least 20: 500 items still get 20 artists, a million get
// 10000.
TCatalogueGenerator::TCatalogueGenerator(int itemCount, uint64_t seed)
    : FItemCount(itemCount), FSeed(seed), FArtistCount(std::max(20, itemCount / 100))
{
}

// Mixes both arguments with the seed in the manner of SplitMix64. The unsigned arithmetic wraps by
// definition, so the values are the same on every platform. Changing a constant, or the second
// argument at a call, changes the generated collection.
uint64_t TCatalogueGenerator::Hash(uint64_t a, uint64_t b) const
{
    uint64_t z = FSeed * 0x9E3779B97F4A7C15ull + a * 0xBF58476D1CE4E5B9ull + b * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

QString TCatalogueGenerator::Name(uint64_t key, int words) const
{
    // The script is chosen once per name, about four in ten being Cyrillic, so a name never mixes
    // alphabets.
    const bool cyrillic = Hash(key, 1) % 10 < 4;
    QStringList parts;
    for (int w = 0; w < words; ++w) {
        QString word;
        const int syllables = 1 + int(Hash(key, 10 + w) % 3);
        for (int s = 0; s < syllables; ++s) {
            // A word has at most three syllables, so a step of 8 per word gives each syllable its
            // own hash argument: word 1 uses 108 to 110.
            const size_t pick = Hash(key, 100 + w * 8 + s) % 20;
            word += QString::fromUtf16(cyrillic ? CyrillicSyllables[pick] : LatinSyllables[pick]);
        }
        parts << Capitalised(word);
    }
    return parts.join(u' ');
}

QString TCatalogueGenerator::Path(int index) const
{
    return Item(index).Path;
}

TGeneratedItem TCatalogueGenerator::Item(int index) const
{
    const int album = index / TracksPerAlbum;
    const int track = index % TracksPerAlbum + 1;
    // Skewed: the square of a uniform number favours the first artists.
    const double u = double(Hash(album, 2) % 1000000) / 1000000.0;
    // As u stays below 1, the result stays below FArtistCount. With 10000 artists, u = 0.5 gives
    // artist 2500, so about half the albums fall to the first quarter of the artists.
    const int artist = int(u * u * FArtistCount);
    // The large offsets keep artist and album numbers apart as hash keys, so artist 5 and album 5
    // get unrelated names.
    const uint64_t artistKey = 1000000000ull + uint64_t(artist);
    const uint64_t albumKey = 2000000000ull + uint64_t(album);

    TGeneratedItem item;
    item.Artist = Name(artistKey, 1 + int(Hash(artistKey, 3) % 2));
    item.Album = Name(albumKey, 1 + int(Hash(albumKey, 3) % 3));
    item.Title = Name(uint64_t(index) * 31 + 7, 1 + int(Hash(index, 4) % 4));
    item.Track = QString::number(track);
    const int year = 1960 + int(Hash(albumKey, 5) % 64);
    item.Date = QString::number(year);
    item.AlbumArtist = Hash(albumKey, 6) % 10 == 0 ? QStringLiteral("Various Artists") : item.Artist;
    item.FullAlbumName = item.AlbumArtist + QStringLiteral(" - ") + item.Album;
    const QStringList& genres = GenreHierarchyNames();
    // Leaves the last ten entries of the list out of the choice; the minimum of 1 keeps the modulo
    // below from dividing by zero when the list is short.
    const int genreCount = std::max(1, int(genres.size()) - 10);
    // Takes the second field from the end: "A;B;" gives "B". An entry without a semicolon has no
    // such field, and the fallback then takes its first one.
    item.Genre = genres.value(int(Hash(artistKey, 7) % uint64_t(genreCount))).section(u';', -2, -2);
    if (item.Genre.isEmpty())
        item.Genre = genres.value(int(Hash(artistKey, 7) % uint64_t(genreCount))).section(u';', 0, 0);
    item.Lang = QString::fromUtf16(Langs[Hash(artistKey, 8) % 6]);
    item.Encoder = QString::fromUtf16(Encoders[Hash(albumKey, 9) % 6]);
    item.ChanelMode = QString::fromUtf16(Modes[Hash(albumKey, 10) % 4]);
    item.Publisher = Name(3000000000ull + Hash(albumKey, 11) % 2000, 2) + QStringLiteral(" Records");
    if (Hash(index, 12) % 10 < 3)
        item.Composer = Name(4000000000ull + Hash(artistKey, 13) % 5000, 2);
    if (Hash(index, 14) % 10 < 3) {
        item.Tempo = QString::fromUtf16(Tempos[Hash(index, 15) % 3]);
        item.Mod = QString::fromUtf16(Mods[Hash(index, 16) % 4]);
    }
    if (Hash(index, 17) % 20 == 0)
        item.Comment = QStringLiteral("Ripped by EAC");

    const QString ext = QString::fromUtf16(Extensions[Hash(albumKey, 18) % 11]);
    const QString root = QString::fromUtf16(Roots[Hash(artistKey, 19) % 4]);
    item.Path = root + item.Artist + u'\\' + QString::number(year) + QStringLiteral(" - ") + item.Album +
                u'\\' + QStringLiteral("%1 - ").arg(track, 2, 10, QChar(u'0')) + item.Title + ext;
    // Albums of the same name by one artist in the same year differ by their number.
    if (Hash(albumKey, 20) % 50 == 0)
        item.Path.insert(item.Path.lastIndexOf(u'\\'), QStringLiteral(" (CD%1)").arg(album % 3 + 1));
    // Inserted before the last backslash, so it extends the album folder's name. The album number
    // makes the folder unique and the track number the file within it, so no two indexes share a
    // path even when names repeat.
    item.Path.insert(item.Path.lastIndexOf(u'\\'), QStringLiteral(" [%1]").arg(album));

    item.Time = 120 + double(Hash(index, 21) % 300);
    // Lossy albums get 128, 192, 256 or 320.
    item.BitRate = int16_t(ext == QStringLiteral(".flac") ? 900 : 128 + 64 * int(Hash(albumKey, 22) % 4));
    item.SampleRate = 44100;
    // One kilobit per second is 125 bytes per second: 200 s at 192 gives 4800000 bytes.
    item.FileSize = uint32_t(item.Time * item.BitRate * 125);
    // About a quarter of the items take one of eleven steps spread over 0 to 255: step 5 gives
    // 127, step 10 gives 255. The rest stay at 0.
    item.Rate = uint8_t(Hash(index, 23) % 4 == 0 ? (Hash(index, 24) % 11) * 255 / 10 : 0);
    return item;
}

std::vector<int> TCatalogueGenerator::PathOrder() const
{
    std::vector<std::pair<QString, int>> keyed;
    keyed.reserve(size_t(FItemCount));
    // Each folded path is built once and kept for the sort, since building it inside the
    // comparison would generate whole items again and again. Equal keys would fall back to the
    // index, which keeps the order fixed.
    for (int i = 0; i < FItemCount; ++i)
        keyed.emplace_back(FoldPath(Path(i)), i);
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed)
        order.push_back(k.second);
    return order;
}

std::vector<int> TCatalogueGenerator::RandomOrder() const
{
    std::vector<int> order(static_cast<size_t>(FItemCount));
    std::iota(order.begin(), order.end(), 0);
    // Seeded from FSeed, so a generator with the same seed and count repeats its shuffle.
    std::mt19937_64 random(FSeed);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

TDBFieldID TCatalogueGenerator::AddTo(TKXDataBase& db, const TGeneratedItem& item)
{
    TKXMultiQueryParam query;
    const TDBFieldID id = db.AddFile(item.Path, query);
    if (!id)
        return nullptr;
    id->SetStr(dsTitle, item.Title);
    id->SetStr(dsTrack, item.Track);
    if (!item.Comment.isEmpty())
        id->SetStr(dsComment, item.Comment);
    const std::pair<TKXDictionaryKind, const QString*> listed[] = {
        {dkGenres, &item.Genre}, {dkLangs, &item.Lang}, {dkDates, &item.Date},
        {dkTempes, &item.Tempo}, {dkAlbums, &item.Album}, {dkMods, &item.Mod},
        {dkArtists, &item.Artist}, {dkAlbumArtists, &item.AlbumArtist},
        {dkFullAlbumNames, &item.FullAlbumName}, {dkFileChanelModes, &item.ChanelMode},
        {dkEncoders, &item.Encoder}, {dkPublishers, &item.Publisher}, {dkComposers, &item.Composer},
    };
    // Composer, Tempo and Mod are often empty; skipping empty values stores nothing for them.
    for (const auto& [kind, value] : listed)
        if (!value->isEmpty())
            db.StoreListedValue(id, kind, *value);
    id->BinData.Time = item.Time;
    id->BinData.FileSize = item.FileSize;
    id->BinData.BitRate = item.BitRate;
    id->BinData.SampleRate = item.SampleRate;
    id->BinData.Rate = item.Rate;
    return id;
}

size_t TCatalogueGenerator::OwnTextBytes(const TGeneratedItem& item)
{
    return 2 * size_t(item.Path.size() + item.Title.size() + item.Track.size() + item.Comment.size());
}

size_t DictionaryTextBytes(const TKXDataBase& db)
{
    size_t bytes = 0;
    for (int k = 0; k < dkCount; ++k) {
        const TDBListedFieldStringList& d = db.Dictionary(TKXDictionaryKind(k));
        for (int i = 0; i < d.Count(); ++i)
            bytes += 2 * size_t(d.GetString(i).size());
    }
    return bytes;
}

TKXDataBase& SharedGeneratedCatalogue(int itemCount)
{
    static std::map<int, std::unique_ptr<TKXDataBase>> made;
    // A std::map reference stays valid as other sizes are added. Each size keeps its own
    // catalogue, and changes a caller makes to it are seen by later callers.
    std::unique_ptr<TKXDataBase>& db = made[itemCount];
    if (!db) {
        db = std::make_unique<TKXDataBase>();
        const TCatalogueGenerator generator(itemCount);
        db->BeginUpdate();
        for (int index : generator.PathOrder())
            TCatalogueGenerator::AddTo(*db, generator.Item(index));
        db->EndUpdate();
    }
    return *db;
}
