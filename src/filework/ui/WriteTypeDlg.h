#pragma once
// TWriteTypeDlg "Написание": two groups of letter-case commands for the selected cells of a
// catalogue list, each group with at most one checked box; applying passes the two chosen
// commands (1, unchanged, for a group with none checked) to the list. It stays on top and
// opens centred on its owner's window.
//
// Thread rules: main thread only.

#include <QDialog>

#include <cstdint>
#include <vector>

class IKXSelectionTools;
class QCheckBox;

class TWriteTypeDlg : public QDialog
{
public:
    explicit TWriteTypeDlg(IKXSelectionTools* list, QWidget* parent = nullptr);

    // The boxes of the group (0: commands 2 to 6, 1: commands 7 and 8), in order.
    const std::vector<QCheckBox*>& Group(int index) const { return FGroups[index]; }
    // The command of the checked box of the group, 1 when none is checked.
    uint8_t Mode(int group) const;
    void Apply();

private:
    QWidget* BuildGroup(int index, const QString& title, uint8_t firstMode, const QStringList& captions);

    IKXSelectionTools* FList;
    std::vector<QCheckBox*> FGroups[2];
    std::vector<uint8_t> FModes[2];
};

// Shown without waiting; it frees itself when closed.
TWriteTypeDlg* ShowWriteTypeDlg(IKXSelectionTools& list);
