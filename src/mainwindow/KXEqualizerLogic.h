#pragma once
// What the equaliser page decides, without widgets. A slider position p stands for p/100 dB;
// the built-in player takes gains in thousandths of a decibel (p * 10) and a gain v read back
// is position v div 10. Slider tag -1 is the preamp, 0 to 9 the bands. Every call does
// nothing while no built-in player is given (another driver is selected).
//
// Thread rules: main thread (the built-in player's).

#include <QString>
#include <QStringList>

#include <array>

class KXBuiltInPlayer;

constexpr int EqPreampTag = -1;
constexpr int EqBandCount = 10;
constexpr int EqSliderMin = -1500;
constexpr int EqSliderMax = 1500;

// "0 - 115 Hz: 12 dB", "Общее усиление: -3.5 dB".
QString EqSliderCaption(int tag, int position);
int EqPositionFromGain(int gain);
int EqGainFromPosition(int position);

class TKXEqualizerLogic
{
public:
    // The positions the page shows: preamp first, then the ten bands.
    struct TPanelState
    {
        int Preamp = 0;
        std::array<int, EqBandCount> Bands{};
        bool Enabled = false;
        QString PresetName;
        QStringList PresetNames;
    };

    // nil: another driver is selected.
    explicit TKXEqualizerLogic(KXBuiltInPlayer* player) : FPlayer(player) {}
    bool Active() const { return FPlayer != nullptr; }

    // A slider moved; answers the preset name the combo shows afterwards (empty: leave it).
    QString SliderChanged(int tag, int position);
    void SetEnabled(bool on);
    // Every slider to 0, the preamp included.
    void Reset();
    // Saves (or, for a known name, replaces) a preset; false for an empty name.
    bool SaveAs(const QString& name);
    void ChoosePreset(int index);
    TPanelState State() const;

private:
    KXBuiltInPlayer* FPlayer;
};
