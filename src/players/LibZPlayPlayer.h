#pragma once
// The built-in player driver: plays catalogue items inside the program on our own sound
// engine (players/audio). Every action goes through ExecAction, which runs it on the main
// thread through a hidden action object, whichever thread asks (the watch thread of the
// catalogue side asks every 200 ms); the decisions themselves live in KXBuiltInPlayer.
// The engine is part of the program, so this driver is always usable and always registered.
//
// Thread rules: ExecAction from any thread; everything else on the main thread.

#include "players/Player.h"
#include "players/audio/KXBuiltInPlayer.h"

#include <QObject>
#include <QPointer>

#include <memory>

class TLibZPlayPlayer : public TCustomPlayer, public IKXFrendlyPlayer
{
public:
    explicit TLibZPlayPlayer(QObject* owner = nullptr);
    ~TLibZPlayPlayer() override;

    intptr_t ExecAction(TPlayerAction action, intptr_t data) override;
    void UpdateTechInfo() override;
    QString KeyName() const override { return QStringLiteral("LibZPlay"); }
    void frEnqueueFiles(TKXDataBase& dataBase, const TDBFieldIDList& idList) override;

    KXBuiltInPlayer& Core() { return *FCore; }
    KXAudioPlayer* ZPlayer() const { return FCore->ZPlayer(); }

private:
    intptr_t RunAction(TPlayerAction action, intptr_t data);

    std::unique_ptr<QObject> FHandle; // the hidden action object, on the main thread
    std::unique_ptr<KXBuiltInPlayer> FCore;
    QString FComment;
    QString FDisplayName = QStringLiteral("LibZPlay");
    QString FExeNameFilter = QStringLiteral("LibZPlay.dll");
};

// The one built-in driver object, made at start-up with the other drivers.
extern TLibZPlayPlayer* LibZPlayDriver;
