#pragma once
// The player's panes of the main window: the player bar with the now-playing marquee and the
// bottom panel with the lyrics, equaliser and spectrum pages. They follow the document's
// broadcasts (the playing item, changed fields, another driver) on the main thread only;
// broadcasts raised on another thread are dropped.
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"

#include <QObject>

#include <memory>

class QMainWindow;
class TCustomVolumeControl;
class TKXBottomPanel;
class TKXDBEar;
class TKXMainData;
class TKXPlayerBar;
class KXBuiltInPlayer;

class TKXPlayerPanes : public QObject
{
    Q_OBJECT
public:
    TKXPlayerPanes(QMainWindow& window, TKXMainData& data, std::unique_ptr<TCustomVolumeControl> volume = {});
    ~TKXPlayerPanes() override;

    TKXPlayerBar& PlayerBar() { return *FBar; }
    TKXBottomPanel& BottomPanel() { return *FPanel; }
    // The built-in player while it is the selected driver, else nil.
    KXBuiltInPlayer* BuiltInPlayer() const;
    void KXDB_Notify(uint32_t reason, void* data1, void* data2);

private:
    TKXMainData& FData;
    TKXPlayerBar* FBar = nullptr;
    TKXBottomPanel* FPanel = nullptr;
    std::unique_ptr<TKXDBEar> FEar;
};

// Builds the panes into the window; they live as long as it does.
TKXPlayerPanes* InstallPlayerPanes(QMainWindow& window, TKXMainData& data);
