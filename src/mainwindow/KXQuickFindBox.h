#pragma once
// The find box of the toolbar "Быстрый поиск": the text box with its history drop-down and
// the button "Поиск по базе данных" whose menu holds the mode items (the finder's current mode
// in bold) and "Параметры поиска". Enter and the button search; typing narrows the drop-down
// to the history entries that begin with the text, and closes it when none does.
//
// Thread rules: main thread only.

#include "browse/KXFinder.h"

#include <QWidget>

class QAction;
class QCompleter;
class QLineEdit;
class QStringListModel;
class QToolButton;
class TKXQuickFind;

class TKXQuickFindBox : public QWidget
{
    Q_OBJECT
public:
    TKXQuickFindBox(TKXQuickFind& quickFind, QWidget* parent = nullptr);

    QLineEdit* FindEdit() const { return FFindEdit; }
    QToolButton* FindButton() const { return FFindButton; }
    QAction* ModeAction(TFinderWorkMode mode) const;
    QAction* SettingsAction() const { return FSettingsAction; }
    QCompleter* DropDown() const { return FDropDown; }
    bool DropDownShown() const;

    void UpdateFindModeMarks();
    // The drop-down list with every history entry.
    void ShowWholeHistory();

private:
    void BuildModeMenu();
    void FindEditChange(const QString& text);
    void ShowEntries(const QStringList& entries);
    void OpenSettings();

    TKXQuickFind& FQuickFind;
    QLineEdit* FFindEdit;
    QToolButton* FFindButton;
    QAction* FSettingsAction = nullptr;
    QCompleter* FDropDown;
    QStringListModel* FDropDownItems;
    std::vector<std::pair<TFinderWorkMode, QAction*>> FModeItems;
};
