/*
 * Builds the toolbar and eleven vertical sliders, and passes user changes on to a
 * TKXEqualizerLogic made afresh for each action, so a change of the selected driver takes effect
 * at the next action. Data flows two ways: a moved slider goes through SliderChanged to the
 * player, while UpdateEqualizerPanel reads a TPanelState back into the widgets. Both ways fire the
 * same Qt signals, so FUpdating marks the second, and the handlers that write to the player must
 * test it.
 */
#include "mainwindow/KXEqualizerPage.h"

#include "controls/KXIconTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>

TKXEqualizerPage::TKXEqualizerPage(std::function<KXBuiltInPlayer*()> player, QWidget* parent)
    : QWidget(parent), FPlayer(std::move(player))
{
    setObjectName(QStringLiteral("EqPage"));
    auto* bar = new QToolBar(this);
    bar->setIconSize({16, 16});
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FEnabled = new QCheckBox(QStringLiteral("Эквалайзер"), bar);
    bar->addWidget(FEnabled);
    FPresets = new QComboBox(bar);
    FPresets->setEditable(true);
    FPresets->setMinimumWidth(180);
    // Keeps the combo from adding typed text by itself; Enter in its edit line goes to SavePreset,
    // which refills the list from the player.
    FPresets->setInsertPolicy(QComboBox::NoInsert);
    bar->addWidget(FPresets);
    FSave = bar->addAction(ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Сохранить настройку эквалайзера"));
    FSave->setEnabled(false);
    QAction* reset = bar->addAction(ThemeIcon(QStringLiteral("edit-clear")), QStringLiteral("Сбросить настройки эквалайзера"));

    // Left out of the layout on purpose: resizeEvent sizes and places it by hand.
    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("EqAlignmentPanel"));
    auto* grid = new QGridLayout(FPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(2);
    // Starts at the preamp's -1, so the push order puts tag t at index t + 1, which Slider and
    // SliderLabel rely on: band 0 is at index 1.
    for (int tag = EqPreampTag; tag < EqBandCount; ++tag) {
        auto* slider = new QSlider(Qt::Vertical, FPanel);
        slider->setRange(EqSliderMin, EqSliderMax);
        slider->setMinimumHeight(90);
        auto* label = new QLabel(EqSliderCaption(tag, 0), FPanel);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFixedWidth(tag == EqPreampTag ? 100 : 90);
        const int column = tag + 1;
        grid->addWidget(slider, 0, column, Qt::AlignHCenter);
        grid->addWidget(label, 1, column, Qt::AlignHCenter);
        FSliders.push_back(slider);
        FLabels.push_back(label);
        // Connected only once the label is stored, because SliderChanged looks it up by tag.
        connect(slider, &QSlider::valueChanged, this, [this, tag](int position) { SliderChanged(tag, position); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addStretch(1);
    FPanel->adjustSize();

    connect(FEnabled, &QCheckBox::toggled, this, [this](bool on) {
        if (!FUpdating)
            Logic().SetEnabled(on);
    });
    connect(FSave, &QAction::triggered, this, &TKXEqualizerPage::SavePreset);
    connect(reset, &QAction::triggered, this, &TKXEqualizerPage::Reset);
    connect(FPresets->lineEdit(), &QLineEdit::returnPressed, this, &TKXEqualizerPage::SavePreset);
    // Qt emits activated for a user's choice only, so refilling the list in code does not apply a
    // preset.
    connect(FPresets, &QComboBox::activated, this, &TKXEqualizerPage::ChoosePreset);
    UpdateEqualizerPanel();
}

// The caption is set before the FUpdating test, so it follows the slider even when the move comes
// from the player or no built-in player is selected.
void TKXEqualizerPage::SliderChanged(int tag, int position)
{
    SliderLabel(tag)->setText(EqSliderCaption(tag, position));
    if (FUpdating)
        return;
    TKXEqualizerLogic logic = Logic();
    if (!logic.Active())
        return;
    const QString name = logic.SliderChanged(tag, position);
    // Only a band move makes the preset worth saving; the preamp leaves the button as it was.
    if (tag >= 0)
        FSave->setEnabled(!FPresets->currentText().isEmpty());
    if (!name.isEmpty())
        FPresets->setEditText(name);
}

void TKXEqualizerPage::Reset()
{
    // A slider already at 0 emits nothing from setValue, so the direct call makes sure its 0
    // reaches the player as well; a slider that did move is reported twice with the same value.
    for (int tag = EqPreampTag; tag < EqBandCount; ++tag) {
        Slider(tag)->setValue(0);
        SliderChanged(tag, 0);
    }
}

void TKXEqualizerPage::SavePreset()
{
    const QString name = FPresets->currentText();
    if (!Logic().SaveAs(name))
        return;
    // The list is read again because the save may have added a name. Clearing the combo also
    // empties its text, hence the copy in name that is put back.
    const TKXEqualizerLogic::TPanelState state = Logic().State();
    FUpdating = true;
    FPresets->clear();
    FPresets->addItems(state.PresetNames);
    FPresets->setEditText(name);
    FUpdating = false;
    FSave->setEnabled(false);
}

void TKXEqualizerPage::ChoosePreset(int index)
{
    if (index < 0 || !Logic().Active())
        return;
    // The player takes the preset first, then the panel is read back from it. FUpdating is set
    // during that reading, so the moving sliders do not enable the save button again.
    Logic().ChoosePreset(index);
    FSave->setEnabled(false);
    UpdateEqualizerPanel();
}

void TKXEqualizerPage::UpdateEqualizerPanel()
{
    TKXEqualizerLogic logic = Logic();
    if (!logic.Active())
        return;
    const TKXEqualizerLogic::TPanelState state = logic.State();
    // From here setValue and setChecked still emit their signals, but nothing is written back. A
    // band gain of 4500 arrives as position 450: the caption changes to 4.5 dB and SliderChanged
    // stops there.
    FUpdating = true;
    Slider(EqPreampTag)->setValue(state.Preamp);
    for (int band = 0; band < EqBandCount; ++band)
        Slider(band)->setValue(state.Bands[band]);
    FEnabled->setChecked(state.Enabled);
    FPresets->clear();
    FPresets->addItems(state.PresetNames);
    FPresets->setEditText(state.PresetName);
    FUpdating = false;
}

void TKXEqualizerPage::resizeEvent(QResizeEvent*)
{
    FPanel->adjustSize();
    // Item 0 of the page's layout is the toolbar. QRect's bottom() is its last pixel row, so
    // adding 2 leaves one row free.
    const int top = FPanel->parentWidget()->layout()->itemAt(0)->geometry().bottom() + 2;
    // Centres the panel: a page 1200 wide and a panel 1000 wide give x = 100. On a page 600 wide x
    // is -200, and both ends are cut off.
    FPanel->move(width() / 2 - FPanel->width() / 2, top);
}
