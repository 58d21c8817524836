/*
 * Collects what to add to the catalogue, starts the matching run and closes. OkClick branches on
 * the current page and reads the checked folders or drives only after hiding the dialog. State is
 * kept in two places: the constructor reads the page, disc options and window position from the
 * stored settings and closeEvent writes them, while the tree's checks and expanded folders sit in
 * a static record that closeEvent fills and showEvent restores. SetDataSet has to come before
 * "Ok", because no run starts without a data set.
 */
#include "filework/ui/UpdateChoiseDlg.h"

#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "filework/ui/AddFileCfg.h"
#include "filework/ui/KXDriveFolderModel.h"
#include "filework/ui/KXRunResultsHost.h"
#include "filework/ui/KXUpdateStarters.h"
#include "filework/ui/MultiAddWaitForm.h"
#include "platform/DriveTable.h"
#include "platform/RegIniFile.h"
#include "util/BroxShellUtils.h"
#include "util/LogFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString ProgramKey = QStringLiteral("Software\\BROX\\Korvex");
const QString Section = QStringLiteral("TUpdateChoiseDlg");

// Points to the one open dialog and becomes null by itself when that dialog is destroyed, so it
// needs no clearing.
QPointer<TUpdateChoiseDlg> Instance;

// The folder tree's state between openings of the dialog.
struct TRememberedTree
{
    QStringList Checked;
    // Parents come before their children, the order in which closeEvent finds them, so showEvent
    // expands from the outside in.
    QStringList Expanded;
};
TRememberedTree& Remembered()
{
    static TRememberedTree tree;
    return tree;
}

QString LegendText()
{
    return QStringList{QStringLiteral("<u>Используемые обозначения:</u>"), QStringLiteral("<b>%l</b> - метка тома."),
                       QStringLiteral("<b>%%</b> - знак процента \"%\"."),
                       QStringLiteral("<b>#</b> - счётчик, количечтво подряд идущих \"#\""),
                       QStringLiteral("задаёт формат числа -  колличество ведущих нулей,"),
                       QStringLiteral("то есть для \"####\" и значения счётчика 1"), QStringLiteral("будет получена строка: \"0001\".")}
        .join(QStringLiteral("\r\n"));
}

QLabel* WrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TUpdateChoiseDlg::TUpdateChoiseDlg(QWidget* parent)
    : QDialog(parent, Qt::Window), PageControl(new QTabWidget(this)), FolderTree(new QTreeView(this)),
      FolderModel(new TKXDriveFolderModel(this)), AddFileCfg(new TAddFileCfg(this)), DriveTree(new QListWidget(this)),
      AutoDiskName(new QCheckBox(QStringLiteral("Автоматически именовать диски используя шаблон"), this)),
      Pattern(new QLineEdit(QStringLiteral("%l (##)"), this)), Legend(new QLabel(this)),
      EjectDisc(new QCheckBox(QStringLiteral("Извлекать диск после обработки"), this)),
      AddToFavourites(new QCheckBox(QStringLiteral("Добавить выбранные пути в избранное"), this)),
      OkButton(new QPushButton(QStringLiteral("Ok"), this)), CancelButton(new QPushButton(QStringLiteral("Отмена"), this))
{
    setWindowTitle(QStringLiteral("Обновление базы данных"));
    setWindowIcon(ThemeIcon(QStringLiteral("list-add")));

    auto* folders = new QWidget(PageControl);
    auto* folderLayout = new QVBoxLayout(folders);
    folderLayout->addWidget(WrappedLabel(QStringLiteral("Отметьте в дереве каталоги, которые вы хотите просканировать. Аудиофайлы  "
                                                        "найденные в них будут занесены в базу данных, если их там ещё не было."),
                                         folders));
    FolderTree->setModel(FolderModel);
    FolderTree->setHeaderHidden(true);
    FolderTree->setUniformRowHeights(true);
    folderLayout->addWidget(FolderTree, 1);

    auto* discs = new QWidget(PageControl);
    auto* discLayout = new QVBoxLayout(discs);
    discLayout->addWidget(WrappedLabel(QStringLiteral("Отметьте в списке устройства, которые необходимо просканировать. После "
                                                      "сканирования одного диска будет предложено вставить следующий носитель."),
                                       discs));
    discLayout->addWidget(DriveTree);
    DriveTree->setMinimumHeight(80);
    auto* options = new QGroupBox(QStringLiteral("Параметры"), discs);
    auto* optionLayout = new QVBoxLayout(options);
    optionLayout->addWidget(AutoDiskName);
    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(new QLabel(QStringLiteral("Шаблон"), options));
    patternRow->addWidget(Pattern, 1);
    optionLayout->addLayout(patternRow);
    Legend->setTextFormat(Qt::RichText);
    // Rich text treats a line break as a plain space, so the breaks of the legend have to become
    // <br> to keep its lines apart.
    Legend->setText(QString(LegendText()).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")));
    optionLayout->addWidget(Legend);
    optionLayout->addWidget(EjectDisc);
    discLayout->addWidget(options);

    // The tabs must be added in the order of TPage: OkClick compares the tab index with its
    // values, and the stored page is that same index.
    PageControl->addTab(folders, ThemeIcon(QStringLiteral("folder")), QStringLiteral("Папки"));
    PageControl->addTab(AddFileCfg, ThemeIcon(QStringLiteral("configure")), QStringLiteral("Параметры"));
    PageControl->addTab(discs, ThemeIcon(QStringLiteral("media-optical")), QStringLiteral("Пакетное добавлениеCD/DVD"));

    OkButton->setDefault(true);
    OkButton->setIcon(ThemeIcon(QStringLiteral("dialog-ok")));
    CancelButton->setIcon(ThemeIcon(QStringLiteral("dialog-cancel")));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddToFavourites);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    TRegIniFile settings(ProgramKey);
    // The stored index is limited to the three pages, so a value of 7 opens page 2 and -1 opens
    // page 0.
    PageControl->setCurrentIndex(std::clamp(settings.ReadInteger(Section, QStringLiteral("TUpdateChoiseDlg_PageIndex"), 0), 0, 2));
    // With no stored value the list gets 80 pixels; a stored 10 is raised to 40 so that the list
    // stays usable.
    DriveTree->setMinimumHeight(std::max(settings.ReadInteger(Section, QStringLiteral("TUpdateChoiseDlg_VirtualExplorerTree2Height"), 80), 40));
    AutoDiskName->setChecked(settings.ReadBool(Section, QStringLiteral("TUpdateChoiseDlg_AutoDiskName"), false));
    // The current text serves as the default, so the pattern set at construction stays when
    // nothing is stored.
    Pattern->setText(settings.ReadString(Section, QStringLiteral("TUpdateChoiseDlg_Pattern"), Pattern->text()));
    EjectDisc->setChecked(settings.ReadBool(Section, QStringLiteral("TUpdateChoiseDlg_EjectDist"), false));
    // A failure to restore the window position must not keep the dialog from opening.
    try {
        LoadWindowPos(this, ProgramKey, QStringLiteral("TUpdateChoiseDlg"));
    } catch (...) {
    }
    // Called by hand because the toggled signal is connected only further down, and setChecked
    // would emit nothing anyway when the value stays the same.
    AutoDiskNameChanged();
    FillDrives();

    connect(AutoDiskName, &QCheckBox::toggled, this, &TUpdateChoiseDlg::AutoDiskNameChanged);
    connect(OkButton, &QPushButton::clicked, this, &TUpdateChoiseDlg::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
}

TUpdateChoiseDlg::~TUpdateChoiseDlg() = default;

void TUpdateChoiseDlg::SetDataSet(TCustomKXDataSet* dataSet)
{
    FDataSet = dataSet;
    // The settings page works on the same data set, so both have to change together.
    AddFileCfg->SetDataSet(dataSet);
}

void TUpdateChoiseDlg::FillDrives()
{
    DriveTree->clear();
    for (const TDriveInfo& drive : TDriveTable::Current().Drives()) {
        // Only removable and optical drives can take part in a run that asks for one medium after
        // another.
        if (drive.Type != dtRemovable && drive.Type != dtCDRom)
            continue;
        const QChar letter = drive.Letter.toUpper();
        // A and B are by convention the floppy drive letters.
        if (letter == QLatin1Char('A') || letter == QLatin1Char('B'))
            continue;
        const QString root = QString(letter) + QStringLiteral(":\\");
        // The label is read only when a medium is present; an empty drive is listed by its root
        // alone.
        const QString label = drive.HasMedium() ? DriveVolumeLabel(letter) : QString();
        auto* row = new QListWidgetItem(ThemeIcon(drive.Type == dtCDRom ? QStringLiteral("media-optical")
                                                                         : QStringLiteral("drive-removable-media")),
                                        label.isEmpty() ? root : QStringLiteral("%1 (%2)").arg(root, label), DriveTree);
        row->setData(Qt::UserRole, root);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state. Drive checks are not
        // remembered, so each new dialog starts with none.
        row->setCheckState(Qt::Unchecked);
    }
}

QStringList TUpdateChoiseDlg::CheckedDrives() const
{
    QStringList roots;
    for (int i = 0; i < DriveTree->count(); ++i)
        if (DriveTree->item(i)->checkState() == Qt::Checked)
            roots << DriveTree->item(i)->data(Qt::UserRole).toString();
    return roots;
}

QString TUpdateChoiseDlg::DiscNameTemplate() const
{
    // The result is also empty when auto-naming is on but the pattern has been cleared, so the run
    // cannot tell the two cases apart.
    return AutoDiskName->isChecked() ? Pattern->text() : QString();
}

void TUpdateChoiseDlg::AutoDiskNameChanged()
{
    Pattern->setEnabled(AutoDiskName->isChecked());
    Legend->setEnabled(AutoDiskName->isChecked());
}

void TUpdateChoiseDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The checks come back from the static record, which is empty until a dialog has been closed
    // in this program run.
    FolderModel->SetCheckedFolders(Remembered().Checked);
    for (const QString& path : Remembered().Expanded) {
        const QModelIndex at = FolderModel->IndexOfPath(path);
        // A remembered folder that the model no longer finds, such as one on a removed drive, is
        // skipped.
        if (at.isValid())
            FolderTree->expand(at);
    }
}

void TUpdateChoiseDlg::OkClick()
{
    const QString shablon = DiscNameTemplate();
    switch (PageControl->currentIndex()) {
    case pgSettings:
        // From the settings page "Ok" only leads to the folder page and returns, so the dialog
        // stays open and no run starts.
        PageControl->setCurrentIndex(pgFolders);
        return;
    case pgFolders: {
        // The dialog is hidden and pending events are handled first, so that it is gone from the
        // screen before the work below begins.
        hide();
        QApplication::processEvents();
        // Called before FilterName() is read for the run, here and in the disc branch; keep that
        // order.
        AddFileCfg->UpdateData();
        const QStringList folders = FolderModel->CheckedFolders();
        // The favourites box counts only on this page; the disc branch does not look at it.
        // Without a results host it has no effect.
        if (AddToFavourites->isChecked())
            if (IKXRunResultsHost* host = RunResultsHost())
                host->AddFavouriteFolders(FDataSet, folders);
        // With no folder checked, or no data set, nothing is started and the dialog still closes.
        if (FDataSet && !folders.isEmpty())
            StartAddFiles(FDataSet, folders, AddFileCfg->FilterName(), 0);
        break;
    }
    case pgDiscs: {
        hide();
        QApplication::processEvents();
        AddFileCfg->UpdateData();
        const QStringList drives = CheckedDrives();
        // shablon is empty when auto-naming is off. As with folders, an empty selection closes the
        // dialog without a run.
        if (FDataSet && !drives.isEmpty())
            StartMultiDiscAddRun(FDataSet, drives, EjectDisc->isChecked(), shablon, AddFileCfg->FilterName());
        break;
    }
    }
    close();
}

void TUpdateChoiseDlg::SaveSettings()
{
    TRegIniFile settings(ProgramKey);
    // The value names here must match those read in the constructor letter for letter,
    // "TUpdateChoiseDlg_EjectDist" included; otherwise the choice is silently replaced by its
    // default at the next opening.
    settings.WriteInteger(Section, QStringLiteral("TUpdateChoiseDlg_VirtualExplorerTree2Height"), DriveTree->height());
    settings.WriteInteger(Section, QStringLiteral("TUpdateChoiseDlg_PageIndex"), PageControl->currentIndex());
    settings.WriteBool(Section, QStringLiteral("TUpdateChoiseDlg_AutoDiskName"), AutoDiskName->isChecked());
    settings.WriteBool(Section, QStringLiteral("TUpdateChoiseDlg_EjectDist"), EjectDisc->isChecked());
    settings.WriteString(Section, QStringLiteral("TUpdateChoiseDlg_Pattern"), Pattern->text());
}

void TUpdateChoiseDlg::closeEvent(QCloseEvent* event)
{
    // Saving may fail without blocking the close: the failure is logged, and the tree state below
    // is still remembered.
    try {
        SaveWindowPos(this, ProgramKey, QStringLiteral("TUpdateChoiseDlg"));
        SaveSettings();
    } catch (...) {
        LogTrace(QStringLiteral("TUpdateChoiseDlg.closeEvent: настройки не записаны"));
    }
    // The model is a child of the dialog and goes with it, so its checks are copied out now.
    Remembered().Checked = FolderModel->CheckedFolders();
    Remembered().Expanded.clear();
    // Walks the tree with an explicit stack, starting from the invalid index that stands for the
    // invisible root. Only expanded rows are recorded and pushed, so nothing below a collapsed
    // folder is looked at. If A is expanded and holds an expanded B and a collapsed C, the list
    // becomes A, B.
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        for (int row = 0; row < FolderModel->rowCount(parent); ++row) {
            const QModelIndex child = FolderModel->index(row, 0, parent);
            if (FolderTree->isExpanded(child)) {
                Remembered().Expanded << FolderModel->PathOf(child);
                stack.push_back(child);
            }
        }
    }
    QDialog::closeEvent(event);
    // Deletion is deferred because the dialog is still inside its own close event; deleting it
    // here would leave the callers working on a dead object.
    deleteLater();
}

TUpdateChoiseDlg* ShowUpdateChoiceDlg(TCustomKXDataSet* dataSet, QWidget* mainWindow)
{
    // mainWindow matters only when a dialog is made. One that is already open keeps its parent and
    // its choices, and only gets the new data set and comes to the front.
    if (!Instance)
        Instance = new TUpdateChoiseDlg(mainWindow);
    Instance->SetDataSet(dataSet);
    Instance->show();
    Instance->raise();
    return Instance;
}
