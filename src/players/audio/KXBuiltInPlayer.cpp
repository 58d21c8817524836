/*
 * Drives one sound engine over a play list of catalogue ids: PlayIndex stores an index, Play turns
 * that entry into a path, and OpenTrack opens the file or plays a range of a larger one.
 * NextTrackIndex and PrevTrackIndex answer the list's count when there is no further track, and
 * Play stops on such an index. Settings live in fields that exist without an engine, and Start
 * pushes them into the one it makes. LoadSettings only fills the fields, so it has to run before
 * Start for the stored values to reach the engine.
 */
#include "KXBuiltInPlayer.h"

#include "platform/DriveTable.h"
#include "platform/Registry.h"
#include "util/BroxTextUtils.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QString SettingsKey = QStringLiteral("\\Software\\BROX\\Korvex\\LibZPlayPlayer");
const QString PresetsKey = SettingsKey + QStringLiteral("\\StoredEq");

// Ten gains of four bytes each fill the 40 bytes, least significant byte first on any machine: a
// gain of 1000 in band 2 becomes E8 03 00 00 at offsets 8 to 11.
QByteArray EqBytes(const KXBuiltInPlayer::TStdEq& gains)
{
    QByteArray bytes(40, '\0');
    for (size_t i = 0; i < gains.size(); ++i)
        qToLittleEndian<int32_t>(gains[i], bytes.data() + 4 * i);
    return bytes;
}

bool EqFromBytes(const QByteArray& bytes, KXBuiltInPlayer::TStdEq& gains)
{
    // A wrong size is refused before gains is touched, so the caller keeps its old values.
    if (bytes.size() != 40)
        return false;
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = qFromLittleEndian<int32_t>(bytes.constData() + 4 * i);
    return true;
}

} // namespace

KXBuiltInPlayer::KXBuiltInPlayer(TEngineMaker makeEngine, TItemPath itemPath, TCueResolver resolveCue,
                                 TPoster postToMain)
    : FMakeEngine(std::move(makeEngine)), FItemPath(std::move(itemPath)),
      FResolveCue(std::move(resolveCue)), FPostToMain(std::move(postToMain))
{
}

// Clears the alive flag first, so an end event already posted to the main thread finds it false
// and does nothing. The engine is then dropped while the fields its callback reads still exist.
KXBuiltInPlayer::~KXBuiltInPlayer()
{
    *FAlive = false;
    // After Close or a failed Start there is no engine, and nothing is written here.
    if (FZPlayer)
        SaveSettings();
    FZPlayer.reset();
}

// --- settings -------------------------------------------------------------------------------

void KXBuiltInPlayer::LoadSettings()
{
    try {
        TRegistry reg;
        reg.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly(SettingsKey))
            return;
        // A missing value leaves its field as it is, so a partly filled key mixes stored values
        // with the defaults.
        const auto readBool = [&reg](const char* name, bool& field) {
            if (reg.ValueExists(QString::fromLatin1(name)))
                field = reg.ReadBool(QString::fromLatin1(name));
        };
        // field + 0 is a plain value, so decltype names the field's type without the reference:
        // int32_t for FVolume, uint32_t for FGraphType.
        const auto readInt = [&reg](const char* name, auto& field) {
            if (reg.ValueExists(QString::fromLatin1(name)))
                field = decltype(field + 0)(reg.ReadInteger(QString::fromLatin1(name)));
        };
        readBool("Shuffle", FShufle);
        readBool("Repeat", FRepeat);
        readInt("Volume", FVolume);
        readInt("NowPlayning", FNowPlayning);
        readBool("Grid", FGrid);
        readBool("Scale", FScale);
        readBool("Subgrid", FSubgrid);
        readBool("Linerial", FLinerial);
        readInt("GraphType", FGraphType);
        readInt("PointsCount", FPointsCount);
        if (reg.ValueExists(QStringLiteral("Eq")))
            EqFromBytes(reg.ReadBinaryData(QStringLiteral("Eq")), FEq);
        readInt("Preamp", FPreamp);
        readBool("EqEnablied", FEqEnablied);
        readInt("CurrentWaveOutput", FCurrentWaveOutput);
        // Stored presets replace those in memory. If SettingsKey could not be opened, the method
        // has already returned and the old ones stay.
        FStoredEq.clear();
        if (reg.OpenKeyReadOnly(PresetsKey)) {
            for (const QString& name : reg.GetValueNames()) {
                TPreset preset{name, {}};
                // A preset that is not 40 bytes of gains is dropped.
                if (reg.GetDataType(name) == TRegDataType::rdBinary
                    && EqFromBytes(reg.ReadBinaryData(name), preset.Gains))
                    FStoredEq.push_back(preset);
            }
        }
    } catch (const std::exception&) {
        // Unreadable settings leave the defaults in place.
    }
}

// Within this class only the destructor, SetShuffle and SetRepeat call this; the other setters
// change memory and the engine, not the registry.
void KXBuiltInPlayer::SaveSettings() const
{
    try {
        TRegistry reg;
        reg.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
        if (!reg.OpenKey(SettingsKey, true))
            return;
        reg.WriteInteger(QStringLiteral("Shuffle"), FShufle ? 1 : 0);
        reg.WriteInteger(QStringLiteral("Repeat"), FRepeat ? 1 : 0);
        reg.WriteInteger(QStringLiteral("Volume"), FVolume);
        reg.WriteInteger(QStringLiteral("NowPlayning"), FNowPlayning);
        reg.WriteInteger(QStringLiteral("Grid"), FGrid ? 1 : 0);
        reg.WriteInteger(QStringLiteral("Scale"), FScale ? 1 : 0);
        reg.WriteInteger(QStringLiteral("Subgrid"), FSubgrid ? 1 : 0);
        reg.WriteInteger(QStringLiteral("Linerial"), FLinerial ? 1 : 0);
        reg.WriteInteger(QStringLiteral("GraphType"), int32_t(FGraphType));
        reg.WriteInteger(QStringLiteral("PointsCount"), int32_t(FPointsCount));
        reg.WriteBinaryData(QStringLiteral("Eq"), EqBytes(FEq));
        reg.WriteInteger(QStringLiteral("Preamp"), FPreamp);
        reg.WriteInteger(QStringLiteral("EqEnablied"), FEqEnablied ? 1 : 0);
        reg.WriteInteger(QStringLiteral("CurrentWaveOutput"), FCurrentWaveOutput);
        // Each preset is a value of its own under PresetsKey. Deleting the key first removes
        // presets no longer in FStoredEq, which writing alone would leave behind.
        reg.DeleteKey(PresetsKey);
        if (!reg.OpenKey(PresetsKey, true))
            return;
        for (auto preset = FStoredEq.rbegin(); preset != FStoredEq.rend(); ++preset)
            reg.WriteBinaryData(preset->Name, EqBytes(preset->Gains));
    } catch (const std::exception&) {
        // Settings that cannot be written are not worth stopping the player for.
    }
}

// --- the library instance -------------------------------------------------------------------

void KXBuiltInPlayer::Start()
{
    // A second Start keeps the existing engine and its stream.
    if (FZPlayer)
        return;
    FLoadError.clear();
    try {
        FZPlayer = FMakeEngine();
    } catch (const std::exception& error) {
        FZPlayer.reset();
        // The message is rich text, so the exception's words are escaped to keep angle brackets in
        // them from being read as markup.
        FLoadError = QStringLiteral("<img src=\"im1\\64\" align=\"absmiddle\" border=0><b> Невозможно "
                                    "загрузить библиотеку:</b><br><i>")
                     + QString::fromUtf8(error.what()).toHtmlEscaped() + QStringLiteral("</i><br>");
        return;
    }
    // The callback holds the flag weakly: once the player and its flag are gone, lock gives null
    // and the player is not touched.
    std::weak_ptr<std::atomic<bool>> alive = FAlive;
    FZPlayer->OnStopped = [this, alive] {
        // On the output's thread: only look at flags, and hand the rest to the main thread.
        const auto live = alive.lock();
        // An action can end the stream itself, by stopping or changing track. While FInExecAction
        // is above 0 such an end is dropped, so it does not skip to another track.
        if (!live || !*live || !FInUse || FInExecAction != 0 || !FPostToMain)
            return;
        // The flag is looked at again inside, as the player may be destroyed between posting and
        // running.
        FPostToMain([this, alive] {
            const auto stillLive = alive.lock();
            if (stillLive && *stillLive)
                TrackEnded();
        });
    };
    FZPlayer->SetVolume(FVolume, FVolume);
    ApplyZPlaySettings();
}

void KXBuiltInPlayer::TrackEnded()
{
    // An action may have begun, or the driver gone out of use, since the output thread looked.
    if (!FInUse || FInExecAction != 0)
        return;
    // Raises the count around PlayIndex, so that an end event from the streams it closes or opens
    // does not start a second change of track.
    BeginAction();
    PlayIndex(NextTrackIndex());
    EndAction();
}

void KXBuiltInPlayer::Close()
{
    // Also clears FOpenedFile, so a later engine is not taken to have the old source open. The
    // play list and FNowPlayning stay, and Play can go on from them after another Start.
    CloseStream();
    FZPlayer.reset();
}

void KXBuiltInPlayer::ApplyZPlaySettings()
{
    if (!FZPlayer)
        return;
    FZPlayer->SetSpectrumParameter(KXAudioPlayer::spGridHorizontal, FGrid);
    FZPlayer->SetSpectrumParameter(KXAudioPlayer::spGridVertical, FGrid);
    FZPlayer->SetSpectrumParameter(KXAudioPlayer::spScaleLeft, FScale);
    FZPlayer->SetSpectrumParameter(KXAudioPlayer::spScaleRight, FScale);
    FZPlayer->SetSpectrumParameter(KXAudioPlayer::spSubgrid, FSubgrid);
    FZPlayer->SetSpectrumParameter(KXAudioPlayer::spLinear, FLinerial ? 1 : 0);
    // A type above 6 stays in the field and is saved, but is not sent; SetGraphType does the same.
    if (FGraphType <= 6)
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spGraphType, int32_t(FGraphType));
    FZPlayer->SetSpectrumParameter(KXAudioPlayer::spPointsCount, int32_t(FPointsCount));
    FZPlayer->EnableEqualizer(FEqEnablied);
    FZPlayer->SetEqualizer(FPreamp, FEq);
    // Device numbers are indexes into this list, read anew for each engine. A stored number that
    // does not fit becomes -1: with two devices, 0 and 1 are kept and 2 is not.
    FWaveOutput = FZPlayer->OutputDevices();
    if (FCurrentWaveOutput < 0 || FCurrentWaveOutput >= FWaveOutput.size())
        FCurrentWaveOutput = -1;
    FZPlayer->SelectOutputDevice(FCurrentWaveOutput);
}

// --- play list ------------------------------------------------------------------------------

void KXBuiltInPlayer::EnqueueFiles(TKXDataBase* dataBase, const TDBFieldIDList& ids)
{
    // With -1 Play only closes the stream, while NextTrackIndex answers the first entry, or the
    // first of the shuffle order.
    FNowPlayning = -1;
    FIntPlayList = std::make_unique<TDBIDList>(dataBase, idumSetToNull, ids);
    FShufleIndexes.resize(ids.size());
    // The order holds the positions 0 to ids.size() - 1, mixed once per list, so turning shuffle
    // off and on again returns to the same order.
    std::iota(FShufleIndexes.begin(), FShufleIndexes.end(), 0);
    ShuffleBuffer(FShufleIndexes.data(), int32_t(FShufleIndexes.size()), int32_t(sizeof(int32_t)));
}

int32_t KXBuiltInPlayer::Count() const
{
    return FIntPlayList ? FIntPlayList->Count() : 0;
}

// Empties the list but neither closes the stream nor resets FNowPlayning.
int32_t KXBuiltInPlayer::ClearPlayList()
{
    if (FIntPlayList)
        FIntPlayList->Clear();
    FShufleIndexes.clear();
    return 1;
}

int32_t KXBuiltInPlayer::SetNowPlayningIndex(int32_t index)
{
    // Closes the stream but leaves FNowPlayning as it was; other negative values have no effect at
    // all.
    if (index == -1)
        CloseStream();
    if (index < 0)
        return -1;
    // An index at or past the count is accepted here, and Play stops on it.
    FNowPlayning = index;
    return 1;
}

// With shuffle on, the step is made in the shuffle order, not in the list. For the order 2, 0, 1
// and track 0 playing, the place is 1, the next place 2, and the answer 1. After track 1 the place
// would be 3: repeat wraps to track 2, otherwise the answer is the count, 3. A current index
// missing from the order counts as place -1, so the first shuffled entry comes next.
int32_t KXBuiltInPlayer::NextTrackIndex() const
{
    const int32_t count = Count();
    int32_t k;
    if (FShufle) {
        const auto at = std::find(FShufleIndexes.begin(), FShufleIndexes.end(), FNowPlayning);
        k = (at == FShufleIndexes.end() ? -1 : int32_t(at - FShufleIndexes.begin())) + 1;
        if (FRepeat && k >= count)
            k = 0;
        return k < count && k < int32_t(FShufleIndexes.size()) ? FShufleIndexes[size_t(k)] : count;
    }
    k = FNowPlayning + 1;
    if (FRepeat && k >= count)
        k = 0;
    return k >= count ? count : k;
}

// Mirrors NextTrackIndex, with the count again meaning no track: going back from track 0 of 5
// gives 5 without repeat and 4 with it. The count serves here too because PlayIndex would take a
// negative value as a plain stop and leave FNowPlayning unchanged.
int32_t KXBuiltInPlayer::PrevTrackIndex() const
{
    const int32_t count = Count();
    int32_t k;
    if (FShufle) {
        const auto at = std::find(FShufleIndexes.begin(), FShufleIndexes.end(), FNowPlayning);
        k = (at == FShufleIndexes.end() ? -1 : int32_t(at - FShufleIndexes.begin())) - 1;
        if (FRepeat && k < 0)
            k = count - 1;
        return k >= 0 && k < int32_t(FShufleIndexes.size()) ? FShufleIndexes[size_t(k)] : count;
    }
    k = FNowPlayning - 1;
    if (FRepeat && k < 0)
        k = count - 1;
    return k < 0 ? count : k;
}

int32_t KXBuiltInPlayer::SetShuffle(bool on)
{
    FShufle = on;
    SaveSettings();
    return 1;
}

int32_t KXBuiltInPlayer::SetRepeat(bool on)
{
    FRepeat = on;
    SaveSettings();
    return 1;
}

// --- playing --------------------------------------------------------------------------------

void KXBuiltInPlayer::CloseStream()
{
    if (FZPlayer)
        FZPlayer->Close();
    FOpenedFile.clear();
}

bool KXBuiltInPlayer::OpenTrack(const QString& path)
{
    if (path.isEmpty() || !FZPlayer)
        return false;
    // A plain file has start and end at 0. An end of 0 makes TotalTime use the engine's length and
    // keeps GetPosition from moving on, so the engine's end event does that.
    if (!path.endsWith(QStringLiteral(".cuepart"), Qt::CaseInsensitive)) {
        FOpenedFile.clear();
        FTrackStart = FTrackEnd = 0;
        return FZPlayer->OpenFile(TDriveTable::Current().ToHostPath(path)) && FZPlayer->Play();
    }
    double start = 0, end = 0;
    QString source;
    // A failed lookup returns before the range fields or the open stream change.
    if (!FResolveCue || !FResolveCue(path, start, end, source))
        return false;
    // Seconds become whole milliseconds, rounded to the nearest: 12.3456 gives 12346. Negative
    // times count as 0, as the fields are unsigned.
    FTrackStart = uint32_t(std::lround(std::max(start, 0.0) * 1000));
    FTrackEnd = uint32_t(std::lround(std::max(end, 0.0) * 1000));
    // Tracks of one sheet can share a source file; when the engine already has it open, only a new
    // range is played.
    if (source.compare(FOpenedFile, Qt::CaseInsensitive) != 0 || !FZPlayer->IsOpen()) {
        if (!FZPlayer->OpenFile(TDriveTable::Current().ToHostPath(source))) {
            FOpenedFile.clear();
            return false;
        }
    }
    FOpenedFile = source;
    // The last track of a sheet has an open end: it runs to the end of its file.
    const int64_t length = FZPlayer->LengthMs();
    // An end beyond the file is cut back: with a length of 200000 ms, 205000 becomes 200000. A
    // length of 0 cuts nothing and leaves an open end at 0.
    if (FTrackEnd == 0 || (length > 0 && length < FTrackEnd))
        FTrackEnd = uint32_t(length);
    return FZPlayer->PlayRange(FTrackStart, FTrackEnd);
}

int32_t KXBuiltInPlayer::Play()
{
    if (FNowPlayning < 0) {
        CloseStream();
        return 0;
    }
    const int32_t count = Count();
    if (count == 0)
        return 0;
    // This is how the list ends: the count given by NextTrackIndex arrives here as the index.
    if (FNowPlayning >= count) {
        Stop();
        return 0;
    }
    // Moves on from the current entry until one opens. With repeat on the index wraps and never
    // reaches the count, so tried limits the search to count attempts when no entry can be opened.
    for (int32_t tried = 0; FNowPlayning >= 0 && FNowPlayning < count && tried < count; ++tried) {
        // Closing a paused stream clears FOpenedFile too, so a cue track opens its source again
        // instead of playing a range on the paused stream.
        if (FZPlayer && FZPlayer->IsPaused())
            CloseStream();
        const TDBFieldID id = FIntPlayList->Items(FNowPlayning);
        // A deleted item is a nil entry: a file that cannot be opened.
        if (id && FItemPath && OpenTrack(FItemPath(FIntPlayList->ParentDatadaBase(), id)))
            return 1;
        FNowPlayning = NextTrackIndex();
    }
    // Nothing opened, but a stream from before may still be playing; it is left running and
    // reported as playing.
    if (FZPlayer && FZPlayer->IsPlaying())
        return 1;
    Stop();
    return 0;
}

int32_t KXBuiltInPlayer::PlayIndex(int32_t index)
{
    // Stops without changing FNowPlayning, so a later Play starts the same entry again.
    if (index < 0) {
        Stop();
        return 0;
    }
    SetNowPlayningIndex(index);
    return Play();
}

int32_t KXBuiltInPlayer::Stop()
{
    CloseStream();
    return 0;
}

// Works as a toggle, so callers that need a paused state must know the current one first, as
// SetCurrentWaveOutput does.
int32_t KXBuiltInPlayer::Pause()
{
    if (!FZPlayer)
        return 0;
    if (FZPlayer->IsPaused())
        FZPlayer->Resume();
    else
        FZPlayer->Pause();
    return 0;
}

// More than a getter: it may change the track. Cue tracks depend on being polled here, since their
// end can lie in the middle of the source file.
int32_t KXBuiltInPlayer::GetPosition()
{
    if (!FZPlayer)
        return 0;
    const int64_t position = FZPlayer->PositionMs();
    // The end of a virtual cue track is noticed by this poll.
    if (FTrackEnd > 0 && position >= FTrackEnd && (FZPlayer->IsPlaying() || FZPlayer->IsPaused()))
        GoNext();
    // The engine counts from the start of its file, callers from the start of the track: 65000 in
    // the file with a start of 60000 gives 5000.
    return int32_t(position - FTrackStart);
}

int32_t KXBuiltInPlayer::SetPosition(int32_t ms)
{
    if (!FZPlayer)
        return 0;
    // Turns a time within the track into one within the file; a negative time means the start of
    // the track.
    return FZPlayer->Seek(int64_t(FTrackStart) + std::max(ms, 0)) ? 1 : 0;
}

int32_t KXBuiltInPlayer::TotalTime() const
{
    if (!FZPlayer)
        return 0;
    if (FTrackEnd > 0)
        return int32_t(FTrackEnd - FTrackStart);
    return int32_t(FZPlayer->LengthMs());
}

int32_t KXBuiltInPlayer::RawPlayState() const
{
    if (!FZPlayer)
        return 0;
    // Answers 0 for stopped, 1 for playing and 3 for paused. Pause is tested first, so it wins if
    // the engine reports both.
    return FZPlayer->IsPaused() ? 3 : FZPlayer->IsPlaying() ? 1 : 0;
}

int32_t KXBuiltInPlayer::GoNext()
{
    // A stopped player stays stopped. Otherwise the answer is 1 even if the list has ended and
    // PlayIndex has stopped.
    if (RawPlayState() == 0)
        return 0;
    PlayIndex(NextTrackIndex());
    return 1;
}

int32_t KXBuiltInPlayer::GoPrev()
{
    if (RawPlayState() == 0)
        return 0;
    PlayIndex(PrevTrackIndex());
    return 1;
}

int32_t KXBuiltInPlayer::SeekBy(int32_t ms)
{
    if (!FZPlayer)
        return 0;
    // Seeking back halts at the track's own start, not the file's: from 62000 with a start of
    // 60000, a step of -5000 lands on 60000 instead of 57000.
    const int64_t target = std::max<int64_t>(int64_t(FTrackStart), FZPlayer->PositionMs() + ms);
    FZPlayer->Seek(target);
    return 1;
}

int32_t KXBuiltInPlayer::Volume()
{
    if (!FZPlayer)
        return 0;
    // The engine's left level is copied back into FVolume, which is the value SaveSettings writes.
    FVolume = FZPlayer->VolumeLeft();
    return FVolume;
}

int32_t KXBuiltInPlayer::SetVolume(int32_t volume)
{
    if (!FZPlayer)
        return 0;
    // Unlike the equaliser setters, this one changes nothing without an engine. Values are limited
    // to 0 to 100, so 130 becomes 100.
    FVolume = std::clamp(volume, 0, 100);
    FZPlayer->SetVolume(FVolume, FVolume);
    return 1;
}

// --- equaliser, spectrum, output ------------------------------------------------------------

int32_t KXBuiltInPlayer::GetEq(int32_t index) const
{
    return index >= 0 && index < 10 ? FEq[size_t(index)] : 0;
}

void KXBuiltInPlayer::SetEq(int32_t index, int32_t value)
{
    if (index < 0 || index >= 10 || FEq[size_t(index)] == value)
        return;
    // Kept even without an engine; ApplyZPlaySettings sends it when Start makes one.
    FEq[size_t(index)] = value;
    if (FZPlayer)
        FZPlayer->SetEqualizerBandGain(index, value);
}

void KXBuiltInPlayer::SetPreamp(int32_t value)
{
    if (value == FPreamp)
        return;
    FPreamp = value;
    if (FZPlayer)
        FZPlayer->SetEqualizerPreamp(value);
}

void KXBuiltInPlayer::SetEqEnablied(bool on)
{
    if (on == FEqEnablied)
        return;
    FEqEnablied = on;
    if (FZPlayer)
        FZPlayer->EnableEqualizer(on);
}

void KXBuiltInPlayer::SaveCurrentAs(const QString& name)
{
    // Names match without regard to case, and a match keeps its old spelling: saving as "rock"
    // over "Rock" changes only the gains. The registry gets the preset at the next SaveSettings.
    for (TPreset& preset : FStoredEq) {
        if (preset.Name.compare(name, Qt::CaseInsensitive) == 0) {
            preset.Gains = FEq;
            return;
        }
    }
    FStoredEq.push_back({name, FEq});
}

void KXBuiltInPlayer::SetStoredEq(int32_t index)
{
    if (index < 0 || index >= int32_t(FStoredEq.size()))
        return;
    FEq = FStoredEq[size_t(index)].Gains;
    if (FZPlayer)
        FZPlayer->SetEqualizer(FPreamp, FEq);
}

// Finds the name by comparing all ten gains exactly, without the preamp. Of two presets with equal
// gains the first is named, and none gives an empty string.
QString KXBuiltInPlayer::EqName() const
{
    for (const TPreset& preset : FStoredEq)
        if (preset.Gains == FEq)
            return preset.Name;
    return {};
}

void KXBuiltInPlayer::SetvGrid(bool on)
{
    if (on == FGrid)
        return;
    FGrid = on;
    if (FZPlayer) {
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spGridHorizontal, on);
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spGridVertical, on);
    }
}

void KXBuiltInPlayer::SetvScale(bool on)
{
    if (on == FScale)
        return;
    FScale = on;
    if (FZPlayer) {
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spScaleLeft, on);
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spScaleRight, on);
    }
}

void KXBuiltInPlayer::SetvSubGrid(bool on)
{
    if (on == FSubgrid)
        return;
    FSubgrid = on;
    if (FZPlayer)
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spSubgrid, on);
}

void KXBuiltInPlayer::SetvLinearial(bool on)
{
    if (on == FLinerial)
        return;
    FLinerial = on;
    if (FZPlayer)
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spLinear, on ? 1 : 0);
}

void KXBuiltInPlayer::SetGraphType(uint32_t type)
{
    if (type == FGraphType)
        return;
    FGraphType = type;
    if (FZPlayer && type <= 6)
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spGraphType, int32_t(type));
}

void KXBuiltInPlayer::SetPointsCount(uint32_t count)
{
    if (count == FPointsCount)
        return;
    FPointsCount = count;
    if (FZPlayer)
        FZPlayer->SetSpectrumParameter(KXAudioPlayer::spPointsCount, int32_t(count));
}

void KXBuiltInPlayer::SetCurrentWaveOutput(int32_t device)
{
    // FWaveOutput is filled when an engine starts, so without an engine no number can be checked
    // and -1 is stored.
    if (!FZPlayer || device < 0 || device >= FWaveOutput.size())
        device = -1;
    FCurrentWaveOutput = device;
    if (!FZPlayer)
        return;
    FZPlayer->SelectOutputDevice(device);
    // Playing moves to the new device where it was.
    const int32_t position = GetPosition();
    // Position and state are read before Stop, because Play starts the track from its beginning.
    const int32_t state = RawPlayState();
    if (state == 0)
        return;
    Stop();
    if (RawPlayState() != 0)
        return;
    Play();
    // The position is relative to the track, so it still fits after Play has set FTrackStart again
    // for a cue track.
    SetPosition(position);
    // Play has left the track playing, so the toggle in Pause pauses it.
    if (state == 3)
        Pause();
}
