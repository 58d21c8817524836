/*
 * One switch turns the driver's actions into reads and writes of a few public fields, so a test
 * steers a player by setting them. Actions are logged under a lock before they are answered,
 * because a watch thread may call at the same time as the test. The derived driver differs only in
 * taking a whole list of IDs where the base takes one file name.
 */
#pragma once
// A driver that plays nothing: the test sets what it reports and reads what it was told.

#include "players/Player.h"

#include <atomic>
#include <mutex>
#include <vector>

class TFakePlayer : public TCustomPlayer
{
public:
    explicit TFakePlayer(QString key = QStringLiteral("fake")) : FKey(std::move(key)) {}

    intptr_t ExecAction(TPlayerAction action, intptr_t data) override
    {
        {
            const std::lock_guard lock(LogLock);
            Log.push_back(action);
        }
        switch (action) {
        case exReady: return IsReady;
        case exGetCanUsePlaer: return CanUse;
        case paGetNowPlayningIndex: return Index;
        case paSetNowPlayningIndex:
            // A negative index is refused and the old one stays.
            if (data < 0)
                return -1;
            Index = int(data);
            return 0;
        case paGetNowPlayningTotalTime: return Total;
        case paGetPlayState: return RawState;
        case paPlay: RawState = 1; return 0;
        case paStop: RawState = 0; return 0;
        // Toggles between 1, playing, and 3, paused; a stopped driver at 0 becomes paused too.
        case paPause: RawState = RawState == 3 ? 1 : 3; return 0;
        case paGetPosition: return PositionMs;
        case paSetPosition: PositionMs = int(data); return 0;
        case paGetNowPlayningFileName: SetPlayningFileNameField(FileName); return 0;
        case exStartPlayer: IsReady = true; return 0;
        case exDisplayName: return KeepText(QStringLiteral("Проверочный плеер"));
        default: return 0;
        }
    }
    void EnqueueFile(const QString& fileName) override { Enqueued.push_back(fileName); }
    QString KeyName() const override { return FKey; }

    int Count(TPlayerAction action)
    {
        const std::lock_guard lock(LogLock);
        return int(std::count(Log.begin(), Log.end(), action));
    }
    void ClearLog()
    {
        const std::lock_guard lock(LogLock);
        Log.clear();
    }

    std::atomic<bool> IsReady{true};
    bool CanUse = true;
    std::atomic<int> Index{-1};
    std::atomic<int> Total{0};
    std::atomic<int> RawState{0};
    // Not atomic, unlike the fields above, so only one thread at a time may use it.
    int PositionMs = 0;
    QString FileName;
    std::vector<QString> Enqueued;
    std::mutex LogLock;
    std::vector<TPlayerAction> Log;

private:
    QString FKey;
};

// A driver that takes the catalogue's IDs directly.
class TFriendlyFakePlayer : public TFakePlayer, public IKXFrendlyPlayer
{
public:
    using TFakePlayer::TFakePlayer;
    // Each call appends a whole list, so back() is the latest hand-over.
    void frEnqueueFiles(TKXDataBase&, const TDBFieldIDList& idList) override { Lists.push_back(idList); }
    std::vector<TDBFieldIDList> Lists;
};
