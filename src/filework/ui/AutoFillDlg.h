#pragma once
// TAutoFillDlg "Автоматическое заполнение ": which derived fields the catalogue list fills for
// its selected items (album artist, full album name, album type, language, genre hierarchy).
// The six checks and the window placement are remembered in the registry.
//
// Thread rules: main thread only.

#include "items/KXFields.h"

#include <QDialog>

#include <vector>

class IKXSelectionTools;
class QCheckBox;

class TAutoFillDlg : public QDialog
{
public:
    explicit TAutoFillDlg(IKXSelectionTools* list, QWidget* parent = nullptr);
    ~TAutoFillDlg() override;

    // The five field checks in order, then "Удалять лишние пробелы".
    const std::vector<QCheckBox*>& Checks() const { return FChecks; }
    TFieldSet CheckedFields() const;
    void Apply();

private:
    void LoadSettings();
    void SaveSettings() const;

    IKXSelectionTools* FList;
    std::vector<QCheckBox*> FChecks;
};

// Shown without waiting; it frees itself when closed.
TAutoFillDlg* ShowAutoFillDlg(IKXSelectionTools& list);
