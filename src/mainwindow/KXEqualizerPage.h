#pragma once
// The bottom panel's page "Эквалайзер": a preamp and ten band sliders (-15 to +15 dB), the
// on/off box and the named presets of the built-in player. Everything is the player's; with
// another driver selected the sliders move and nothing else changes.
//
// Thread rules: main thread only.

#include "mainwindow/KXEqualizerLogic.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

class TKXEqualizerPage : public QWidget
{
    Q_OBJECT
public:
    // player: the built-in player while it is the selected driver, else nil.
    TKXEqualizerPage(std::function<KXBuiltInPlayer*()> player, QWidget* parent = nullptr);

    // The sliders, the box, the combo and its list from the player (UpdateEqualizerPanel).
    void UpdateEqualizerPanel();
    void Reset();
    void SavePreset();
    void ChoosePreset(int index);

    // Tag -1 is the preamp, 0 to 9 the bands.
    QSlider* Slider(int tag) const { return FSliders[tag + 1]; }
    QLabel* SliderLabel(int tag) const { return FLabels[tag + 1]; }
    QCheckBox* EnabledBox() const { return FEnabled; }
    QComboBox* PresetBox() const { return FPresets; }
    QAction* SaveAction() const { return FSave; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TKXEqualizerLogic Logic() const { return TKXEqualizerLogic(FPlayer()); }
    void SliderChanged(int tag, int position);

    std::function<KXBuiltInPlayer*()> FPlayer;
    QWidget* FPanel = nullptr;
    std::vector<QSlider*> FSliders;
    std::vector<QLabel*> FLabels;
    QCheckBox* FEnabled = nullptr;
    QComboBox* FPresets = nullptr;
    QAction* FSave = nullptr;
    bool FUpdating = false;
};
