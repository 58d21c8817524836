/*
 * Stands between the equalizer panel's sliders and the built-in player: slider positions are
 * turned into player gains and back, and State() reads the whole panel anew from the player. No
 * settings are kept here, and without a player the commands do nothing.
 */
#include "mainwindow/KXEqualizerLogic.h"

#include "players/audio/KXBuiltInPlayer.h"

namespace {

const char* const BandRanges[EqBandCount] = {
    "0 - 115 Hz",     "115 - 240 Hz",    "240 - 455 Hz",     "455 - 800 Hz",      "800 - 2000 Hz",
    "2000 - 4500 Hz", "4500 - 9000 Hz",  "9000 - 13000 Hz",  "13000 - 15000 Hz",  "15000 - SR/2 Hz",
};

} // namespace

// A position is in hundredths of a dB: tag 1 at 350 gives "115 - 240 Hz: 3.5 dB". Tags other than
// the preamp's index the table directly and must be below EqBandCount.
QString EqSliderCaption(int tag, int position)
{
    const QString name = tag == EqPreampTag ? QStringLiteral("Общее усиление") : QString::fromLatin1(BandRanges[tag]);
    return name + QStringLiteral(": ") + QString::number(position / 100.0) + QStringLiteral(" dB");
}

// Integer division drops the last digit toward zero: gain 1234 becomes position 123, which goes
// back as 1230.
int EqPositionFromGain(int gain) { return gain / 10; }
int EqGainFromPosition(int position) { return position * 10; }

QString TKXEqualizerLogic::SliderChanged(int tag, int position)
{
    if (!FPlayer)
        return {};
    if (tag == EqPreampTag)
        FPlayer->SetPreamp(EqGainFromPosition(position));
    else if (tag >= 0 && tag < EqBandCount)
        FPlayer->SetEq(tag, EqGainFromPosition(position));
    // The name is read after the change, so the caller gets the one that is now valid.
    return FPlayer->EqName();
}

void TKXEqualizerLogic::SetEnabled(bool on)
{
    if (FPlayer)
        FPlayer->SetEqEnablied(on);
}

void TKXEqualizerLogic::Reset()
{
    if (!FPlayer)
        return;
    FPlayer->SetPreamp(0);
    for (int band = 0; band < EqBandCount; ++band)
        FPlayer->SetEq(band, 0);
}

bool TKXEqualizerLogic::SaveAs(const QString& name)
{
    if (!FPlayer || name.isEmpty())
        return false;
    FPlayer->SaveCurrentAs(name);
    return true;
}

void TKXEqualizerLogic::ChoosePreset(int index)
{
    // An index of -1, as a list without a selection gives, is ignored.
    if (FPlayer && index >= 0)
        FPlayer->SetStoredEq(index);
}

TKXEqualizerLogic::TPanelState TKXEqualizerLogic::State() const
{
    TPanelState state;
    // Without a player the caller gets the state's default values.
    if (!FPlayer)
        return state;
    state.Preamp = EqPositionFromGain(FPlayer->Preamp());
    for (int band = 0; band < EqBandCount; ++band)
        state.Bands[band] = EqPositionFromGain(FPlayer->GetEq(band));
    state.Enabled = FPlayer->EqEnablied();
    state.PresetName = FPlayer->EqName();
    for (const KXBuiltInPlayer::TPreset& preset : FPlayer->StoredEq())
        state.PresetNames << preset.Name;
    return state;
}
