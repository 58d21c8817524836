#pragma once
// TAddFileCfg: the settings of every add run, on the add dialog's page "Параметры" and on a
// page of the main settings dialog: which file types are added (a check per supported
// extension; an unchecked one is black-listed), the file-support plug-ins with their path and
// description, and the filter whose matching files are kept out ("<нет>" for none, stored as
// "FilterName" under "Software\BROX\Korvex\TAddFileCfg").
//
// Thread rules: main thread only.

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TCustomKXDataSet;

class TAddFileCfg final : public QWidget
{
public:
    explicit TAddFileCfg(QWidget* parent = nullptr);

    TCustomKXDataSet* DataSet() const { return FDataSet; }
    // Fills the type and plug-in lists (this loads the format plug-ins) and the filter menu.
    void SetDataSet(TCustomKXDataSet* dataSet);
    // Stores the chosen filter name and rebuilds the black list from the unchecked types.
    void UpdateData();
    // The chosen filter's name, or "<нет>".
    QString FilterName() const;

    // Fired after every change the user makes.
    std::function<void()> OnChange;

    // The type rows' check marks: all types, or only the play-list types.
    void CheckAll(bool checked);
    void CheckPlayLists(bool checked);

    QListWidget* TypeList;
    QListWidget* PlugInList;
    QLabel* PlugInPath;
    QLabel* PlugInDescription;
    QPushButton* ConfigureLink;
    QPushButton* AboutLink;
    QPushButton* FilterLink;
    QMenu* FilterMenu;

private:
    void FillTypes();
    void FillPlugIns();
    void BuildFilterMenu();
    void ShowPlugIn(int row);
    void ChooseFilter(const QString& name);
    class TKXPlugIn* SelectedPlugIn() const;
    void Changed();

    TCustomKXDataSet* FDataSet = nullptr;
};

// The text of the filter link that means "no filter".
QString NoFilterName();
