#pragma once
// The modal dialog "Параметры работы с тегами": per audio format the tag kinds to write and
// the kind preferred when reading, and the two switches of the tag settings. It edits a copy
// of the current settings; "Ok" (Enter) makes the copy current and saves it to the registry,
// "Отмена" (Esc) drops it.
//
// Thread rules: main thread only.

#include "TagSettings.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;
class TRegistryHive;

class TTagOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTagOptionsDialog(TRegistryHive& Hive, QWidget* Owner = nullptr);

    // The edit copy (the current settings until "Ok").
    const TTagSettings& EditSettings() const { return FEdit; }

    void accept() override;

private:
    void BuildControls();
    void SelectFormat(int Row);
    void ChoosePreferred(TTagKind Kind);
    void StoreSelection();
    TAudioFormat SelectedFormat() const;

    TRegistryHive& FHive;
    TTagSettings FEdit;
    TTagKind FPreferred = tkNone;
    QListWidget* FFormats = nullptr;
    QLabel* FExtensions = nullptr;
    QToolButton* FPreferredButton = nullptr;
    QMenu* FPreferredMenu = nullptr;
    std::array<QCheckBox*, TagSlotCount> FKindBoxes{}; // slot 0 unused
    QCheckBox* FNeedDelTag = nullptr;
    QCheckBox* FSaveOriginalWriteTime = nullptr;
};

// Builds the dialog over Owner, runs it modally and frees it.
void ShowTagOptions(QWidget* Owner);
// Makes the dialog, over the host's main window, the plug-in's settings dialog.
void InstallTagOptionsDialog();
