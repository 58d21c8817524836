#pragma once
// Everything the built-in player driver decides, apart from the driver interface and its
// action window: its own play list of catalogue items (deleted items become nil entries),
// shuffle and repeat, virtual cue-sheet tracks played as ranges of their source file, the
// ten-band equaliser with named presets, the spectrum settings, the output device, and the
// settings in the registry sub-key "LibZPlayPlayer\". TLibZPlayPlayer turns each driver action
// into one call here, on the main thread.
//
// The sound engine (the "library instance") exists between Start and Close; calls that need
// it answer 0 without it. A track that ends by itself moves on to the next one through
// PostToMain, unless an action is running at that moment or the driver is not in use.
//
// Thread rules: main thread only, except that the engine's end event arrives on its output
// thread and is handed over through PostToMain.

#include "players/audio/KXAudioPlayer.h"

#include "catalogue/KXDBIDLists.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TKXDataBase;

class KXBuiltInPlayer
{
public:
    using TStdEq = std::array<int32_t, 10>;
    using TEngineMaker = std::function<std::unique_ptr<KXAudioPlayer>()>;
    // The path of a catalogue item's file as the catalogue keeps it (Windows form, or a host
    // path); empty when it has none.
    using TItemPath = std::function<QString(TKXDataBase* dataBase, TDBFieldID id)>;
    // A "<sheet>\<n>.cuepart" path to its start and end in seconds and its source file.
    using TCueResolver = std::function<bool(const QString& path, double& start, double& end, QString& source)>;
    using TPoster = std::function<void(std::function<void()>)>;

    struct TPreset
    {
        QString Name;
        TStdEq Gains{};
    };

    KXBuiltInPlayer(TEngineMaker makeEngine, TItemPath itemPath, TCueResolver resolveCue, TPoster postToMain);
    ~KXBuiltInPlayer();

    // Reads the settings and presets from the registry, then writes them back.
    void LoadSettings();
    void SaveSettings() const;

    // The library instance: made by Start, freed by Close.
    void Start();
    void Close();
    bool Ready() const { return FZPlayer != nullptr; }
    KXAudioPlayer* ZPlayer() const { return FZPlayer.get(); }
    QString LoadError() const { return FLoadError; }

    void SetInUse(bool inUse) { FInUse = inUse; }
    // Counts the actions running now; the end of a track starts no other one meanwhile.
    void BeginAction() { ++FInExecAction; }
    void EndAction() { --FInExecAction; }

    void EnqueueFiles(TKXDataBase* dataBase, const TDBFieldIDList& ids);

    int32_t Play();
    int32_t PlayIndex(int32_t index); // sets the index when it is 0 or more, then plays
    int32_t Stop();
    int32_t Pause();
    int32_t GetPosition();
    int32_t SetPosition(int32_t ms);
    int32_t TotalTime() const;
    int32_t RawPlayState() const;
    int32_t GoNext();
    int32_t GoPrev();
    int32_t SeekBy(int32_t ms);
    int32_t Count() const;
    int32_t NowPlayning() const { return FNowPlayning; }
    int32_t SetNowPlayningIndex(int32_t index);
    int32_t ClearPlayList();
    bool Shuffle() const { return FShufle; }
    int32_t SetShuffle(bool on);
    bool Repeat() const { return FRepeat; }
    int32_t SetRepeat(bool on);
    int32_t Volume();
    int32_t SetVolume(int32_t volume);

    int32_t NextTrackIndex() const;
    int32_t PrevTrackIndex() const;
    const std::vector<int32_t>& ShuffleOrder() const { return FShufleIndexes; }

    // Equaliser and presets.
    int32_t GetEq(int32_t index) const;
    void SetEq(int32_t index, int32_t value);
    int32_t Preamp() const { return FPreamp; }
    void SetPreamp(int32_t value);
    bool EqEnablied() const { return FEqEnablied; }
    void SetEqEnablied(bool on);
    void SaveCurrentAs(const QString& name);
    void SetStoredEq(int32_t index);
    QString EqName() const;
    const std::vector<TPreset>& StoredEq() const { return FStoredEq; }

    // Spectrum settings.
    bool vGrid() const { return FGrid; }
    void SetvGrid(bool on);
    bool vScale() const { return FScale; }
    void SetvScale(bool on);
    bool vSubGrid() const { return FSubgrid; }
    void SetvSubGrid(bool on);
    bool vLinearial() const { return FLinerial; }
    void SetvLinearial(bool on);
    uint32_t GraphType() const { return FGraphType; }
    void SetGraphType(uint32_t type);
    uint32_t PointsCount() const { return FPointsCount; }
    void SetPointsCount(uint32_t count);

    int32_t CurrentWaveOutput() const { return FCurrentWaveOutput; }
    void SetCurrentWaveOutput(int32_t device);
    const QStringList& WaveOutut() const { return FWaveOutput; }

    uint32_t TrackStart() const { return FTrackStart; }
    uint32_t TrackEnd() const { return FTrackEnd; }

private:
    bool OpenTrack(const QString& path);
    void CloseStream();
    void ApplyZPlaySettings();
    void TrackEnded();

    TEngineMaker FMakeEngine;
    TItemPath FItemPath;
    TCueResolver FResolveCue;
    TPoster FPostToMain;

    std::unique_ptr<KXAudioPlayer> FZPlayer;
    std::unique_ptr<TDBIDList> FIntPlayList;
    std::atomic<int32_t> FInExecAction{0};
    std::atomic<bool> FInUse{false};
    int32_t FNowPlayning = -1;
    int32_t FVolume = 100;
    bool FShufle = false;
    bool FRepeat = false;
    std::vector<int32_t> FShufleIndexes;
    QString FLoadError;
    bool FGrid = false, FScale = false, FSubgrid = false, FLinerial = false;
    uint32_t FGraphType = 0;
    uint32_t FPointsCount = 1024;
    TStdEq FEq{};
    int32_t FPreamp = 0;
    bool FEqEnablied = false;
    std::vector<TPreset> FStoredEq;
    uint32_t FTrackStart = 0;
    uint32_t FTrackEnd = 0;
    QString FOpenedFile;
    int32_t FCurrentWaveOutput = 0;
    QStringList FWaveOutput;
    // Tells the end event of a stream from that of an older one still on its way.
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
};
