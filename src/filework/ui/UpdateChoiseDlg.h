#pragma once
// TUpdateChoiseDlg "Обновление базы данных": what to add to the catalogue. Page "Папки" is
// the folder tree with check boxes (TKXDriveFolderModel), page "Параметры" the add settings
// (TAddFileCfg), page "Пакетное добавлениеCD/DVD" the removable drives for a multi-disc run
// with its disc naming and ejection. "Ok" starts an add run over the checked folders or a
// multi-disc run over the checked drives; on "Параметры" it only turns to "Папки".
// The dialog's choices are kept under "Software\BROX\Korvex\TUpdateChoiseDlg"; the folder
// tree's checks are kept in memory until the program ends.
//
// Thread rules: main thread only.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeView;
class TAddFileCfg;
class TCustomKXDataSet;
class TKXDriveFolderModel;

class TUpdateChoiseDlg final : public QDialog
{
public:
    explicit TUpdateChoiseDlg(QWidget* parent = nullptr);
    ~TUpdateChoiseDlg() override;

    void SetDataSet(TCustomKXDataSet* dataSet);
    // The checked drive roots of the disc page ("E:\").
    QStringList CheckedDrives() const;
    // The disc-name template the multi-disc run gets: empty unless auto-naming is on.
    QString DiscNameTemplate() const;

    QTabWidget* PageControl;
    QTreeView* FolderTree;
    TKXDriveFolderModel* FolderModel;
    TAddFileCfg* AddFileCfg;
    QListWidget* DriveTree;
    QCheckBox* AutoDiskName;
    QLineEdit* Pattern;
    QLabel* Legend;
    QCheckBox* EjectDisc;
    QCheckBox* AddToFavourites;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    enum TPage { pgFolders, pgSettings, pgDiscs };

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillDrives();
    void OkClick();
    void AutoDiskNameChanged();
    void SaveSettings();

    TCustomKXDataSet* FDataSet = nullptr;
};

// The main window's command: opens the one dialog (made when none is open, as a window of
// mainWindow) over the document.
TUpdateChoiseDlg* ShowUpdateChoiceDlg(TCustomKXDataSet* dataSet, QWidget* mainWindow = nullptr);
