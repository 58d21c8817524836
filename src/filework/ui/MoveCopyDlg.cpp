/*
 * Dialog that copies or moves catalogue files to a folder, with optional grouping into subfolders
 * and renaming. The constructor loads the controls from the registry, Options turns them into
 * plain values, and Plan works out the target paths, by smart grouping or by the structure of a
 * tree page. Preview shows such a plan, while Run stores the settings, plans and starts the
 * operation. FSource, the files to process, is shared by these steps and can shrink while
 * planning. The functions at the end create the dialog; the drop variant may run it without
 * showing it.
 */
#include "filework/ui/MoveCopyDlg.h"

#include "catalogue/KXDataBase.h"
#include "controls/IntValueEditor.h"
#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "filework/ui/FileOpThreadStatus.h"
#include "filework/ui/KXTreePageLeaves.h"
#include "filework/ui/MoveCopyPrvDlg.h"
#include "filework/ui/RenameFrame.h"
#include "filework/ui/SampleStatus.h"
#include "filework/ui/ShellFolderTree.h"
#include "platform/DriveTable.h"
#include "platform/RegIniFile.h"
#include "platform/Registry.h"
#include "util/BroxPathUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXQuestions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char RootKey[] = "Software\\BROX\\Korvex";
const char DialogClass[] = "TMoveCopyDlg";
constexpr int MaxRecentFolders = 10;

QString Section()
{
    return QString::fromLatin1(DialogClass);
}

// The recent folders are one text, a folder a line, stored as UTF-16LE bytes; UsedPathLen
// says how many characters of it are valid.
QStringList ReadRecentFolders()
{
    TRegIniFile ini(QString::fromLatin1(RootKey));
    // The length counts characters and lies in the dialog's section, while the bytes lie directly
    // under the root key.
    const int length = ini.ReadInteger(Section(), QStringLiteral("UsedPathLen"), 0);
    TRegistry reg;
    if (length <= 0 || !reg.OpenKeyReadOnly(QString::fromLatin1(RootKey)))
        return {};
    const QByteArray bytes = reg.ReadBinaryData(QStringLiteral("UsedPath"));
    // Taking the smaller length keeps the loop inside the data when the two values disagree: a
    // stored length of 20 with 30 bytes gives 15 characters.
    const qsizetype chars = std::min<qsizetype>(length, bytes.size() / 2);
    QString text(chars, Qt::Uninitialized);
    // Low byte first. The uint8_t casts stop a negative char from spreading its sign into the high
    // byte: 0x12, 0x04 becomes U+0412.
    for (qsizetype i = 0; i < chars; ++i)
        text[i] = QChar(uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
    QStringList folders = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (folders.size() > MaxRecentFolders)
        folders = folders.mid(0, MaxRecentFolders);
    return folders;
}

// Stores the length in characters, as ReadRecentFolders expects it: "D:\a" and "E:\b" joined by a
// line break make 10 characters and 20 bytes.
void WriteRecentFolders(const QStringList& folders)
{
    const QString text = folders.join(QStringLiteral("\r\n"));
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    TRegistry reg;
    if (reg.OpenKey(QString::fromLatin1(RootKey), true))
        reg.WriteBinaryData(QStringLiteral("UsedPath"), bytes.constData(), int(bytes.size()));
    TRegIniFile(QString::fromLatin1(RootKey)).WriteInteger(Section(), QStringLiteral("UsedPathLen"), int(text.size()));
}

// A folder that cannot be mapped to a host path or does not exist gets the grey icon. The disk is
// asked for each folder added, so a slow drive can delay the dialog.
QIcon FolderIcon(const QString& folder)
{
    const QString host = TDriveTable::Current().ToHostPath(folder);
    return !host.isEmpty() && QFileInfo(host).isDir() ? ThemeIcon(QStringLiteral("folder"))
                                                      : ThemeIcon(QStringLiteral("folder-grey"));
}

} // namespace

// Without a database FSource stays empty, and so UpdateStatus never touches the null pointer. The
// drop flag chooses the layout and also the registry section the options come from.
TMoveCopyDlg::TMoveCopyDlg(const TKXFileWorkDocument& document, const TDBFieldIDList& items, TCopyMoveDialogMode mode,
                           bool drop, bool forceShowAllButtons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FDocument(document),
      FSource(document.DataBase ? document.DataBase->UnicList(items) : TDBFieldIDList()), FMode(mode), FDrop(drop),
      Modificator(drop ? QStringLiteral("DD") : QString()), FDestination(new QComboBox(this)),
      FPages(new QTabWidget(this)), FSortFiles(new QCheckBox(QStringLiteral("Группировать файлы"), this)),
      FRenameFiles(new QCheckBox(QStringLiteral("Преименовывать файлы"), this)),
      FAddCopyToDB(new QCheckBox(QStringLiteral("Добавлять копии файлов в базу"), this)),
      FFolderStrProcess(new QCheckBox(QStringLiteral("Использовать данные правила и для названий каталогов"), this)),
      FArtistPref(new QCheckBox(QStringLiteral("Предпочтительная группировка по исполнителям"), this)),
      FHideDlg(new QCheckBox(QStringLiteral("Не показывать этот диалог при перетаскивании файлов "), this)),
      FHideNote(new QLabel(QStringLiteral("(Использовать текущие настройки по умолчанию, при перетаскивании файлов)"), this)),
      FSmart(new QRadioButton(QStringLiteral("\"Умная\" группировка"), this)),
      FTreePage(new QRadioButton(QStringLiteral("Повторяющая структуру страницы дерева"), this)),
      FTreePageLink(new QToolButton(this)),
      FOtherLabel(new QLabel(QStringLiteral("Имя папки для сборников и одиночных элементов"), this)),
      FOtherFolder(new QLineEdit(this)), FAlbumLimit(new TIntValueEditor(this)), FArtistLimit(new TIntValueEditor(this)),
      FFrame(new TRenameFrame(this)), FPreview(new QPushButton(QStringLiteral("Предпросмотр"), this)),
      FMove(new QPushButton(QStringLiteral("Переместить [F6]"), this)),
      FCopy(new QPushButton(QStringLiteral("Копировать [F5]"), this)),
      FCancel(new QPushButton(QStringLiteral("Отмена"), this)), FOk(new QPushButton(QStringLiteral("Ok"), this)),
      FStatus(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Операции с файлами"));
    // Closing frees the dialog, so a caller that keeps the pointer has to guard it.
    setAttribute(Qt::WA_DeleteOnClose);
    FDestination->setEditable(true);
    FDestination->setMinimumContentsLength(50);
    FDestination->setInsertPolicy(QComboBox::NoInsert);
    FFrame->SetDataSet(FDocument.RenamePaterns);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Папка назначения:"), this));
    top->addWidget(FDestination, 1);
    QWidget* options = BuildOptions();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // A drop already names its folder, so this layout has no folder tree; SetDestination therefore
    // tests FFolderTree.
    if (drop) {
        FPages->hide();
        layout->addWidget(options, 1);
    } else {
        FPages->addTab(BuildFolderTree(), QStringLiteral("Обзор папок"));
        FPages->addTab(options, QStringLiteral("Дополнительные параметры"));
        layout->addWidget(FPages, 1);
    }
    layout->addWidget(FHideDlg);
    layout->addWidget(FHideNote);
    FHideDlg->setVisible(drop);
    FHideNote->setVisible(drop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FStatus, 1);
    for (QPushButton* button : {FPreview, FCopy, FMove, FOk, FCancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    const bool config = mode == kxConfig;
    FPreview->setVisible(!config);
    // The mode shows its own button and kxCopyMove shows both. With forceShowAllButtons a
    // kxMoveDlg dialog offers copying as well, and a kxCopyDlg dialog moving.
    FCopy->setVisible(mode == kxCopyDlg || mode == kxCopyMove || (mode == kxMoveDlg && forceShowAllButtons));
    FMove->setVisible(mode == kxMoveDlg || mode == kxCopyMove || (mode == kxCopyDlg && forceShowAllButtons));
    FOk->setVisible(config);
    FStatus->setVisible(!config);

    connect(FDestination, &QComboBox::editTextChanged, this, &TMoveCopyDlg::UpdateStates);
    for (QCheckBox* check : {FSortFiles, FArtistPref})
        connect(check, &QCheckBox::toggled, this, &TMoveCopyDlg::UpdateStates);
    connect(FSmart, &QRadioButton::toggled, this, &TMoveCopyDlg::UpdateStates);
    connect(FTreePage, &QRadioButton::toggled, this, &TMoveCopyDlg::UpdateStates);
    connect(FCopy, &QPushButton::clicked, this, [this] { Run(mfoCopy); });
    connect(FMove, &QPushButton::clicked, this, [this] { Run(mfoMove); });
    connect(FPreview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(FOk, &QPushButton::clicked, this, [this] {
        WriteSettings();
        close();
    });

    // Comes after all the controls exist, since it fills them. UpdateStates is still called
    // explicitly below, because a control set to the value it already has sends no signal.
    ReadSettings();
    UpdateStatus();
    UpdateStates();
    // The two layouts differ in size, so each has its own saved position: MoveCopyDlg0 for the
    // normal one, MoveCopyDlg1 for drops.
    LoadWindowPos(this, QString::fromLatin1(RootKey), QStringLiteral("MoveCopyDlg%1").arg(drop ? 1 : 0));
}

TMoveCopyDlg::~TMoveCopyDlg()
{
    SaveWindowPos(this, QString::fromLatin1(RootKey), QStringLiteral("MoveCopyDlg%1").arg(FDrop ? 1 : 0));
}

// Adding the two radio buttons to the layouts of the same group box makes them siblings, and this
// is what makes them exclude each other.
QWidget* TMoveCopyDlg::BuildOptions()
{
    auto* page = new QWidget(this);
    auto* grouping = new QGroupBox(QStringLiteral("Группировка"), page);
    auto* groupingLayout = new QVBoxLayout(grouping);
    groupingLayout->addWidget(FSmart);
    FSmart->setChecked(true);
    auto* treeRow = new QHBoxLayout;
    treeRow->addWidget(FTreePage);
    treeRow->addWidget(FTreePageLink);
    treeRow->addStretch();
    groupingLayout->addLayout(treeRow);
    FTreePageLink->setAutoRaise(true);
    FTreePageLink->setPopupMode(QToolButton::InstantPopup);
    FTreePageLink->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FTreePageLink->setStyleSheet(QStringLiteral("QToolButton { color: palette(link); text-decoration: underline; }"));
    // Without a document there are no tree pages to follow.
    FTreePage->setVisible(FDocument.Document != nullptr);
    FTreePageLink->setVisible(FDocument.Document != nullptr);
    BuildTreePageMenu();

    auto* smart = new QGroupBox(QStringLiteral("Параметры \"Умной\" группировки файлов"), page);
    auto* smartLayout = new QVBoxLayout(smart);
    smartLayout->addWidget(FOtherLabel);
    smartLayout->addWidget(FOtherFolder);
    smartLayout->addWidget(FArtistPref);
    FAlbumLimit->SetCaption(QStringLiteral("Создавать папку для альбомов с числом файлов более"));
    FArtistLimit->SetCaption(QStringLiteral("Создавать папку для исполнителей с числом файлов  более"));
    // ReadSettings clamps stored values to this same range and uses the same default of 3, so the
    // two places have to change together.
    for (TIntValueEditor* editor : {FAlbumLimit, FArtistLimit}) {
        editor->SetMin(0);
        editor->SetMax(100);
        editor->SetValue(3);
        editor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        editor->setFixedHeight(editor->minimumSizeHint().height() + 8);
        smartLayout->addWidget(editor);
    }
    smartLayout->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(FSortFiles);
    left->addWidget(grouping);
    left->addWidget(smart, 1);
    left->addWidget(FAddCopyToDB);
    auto* right = new QVBoxLayout;
    right->addWidget(FRenameFiles);
    right->addWidget(FFrame);
    right->addWidget(FFolderStrProcess);
    right->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}

QWidget* TMoveCopyDlg::BuildFolderTree()
{
    FFolderTree = new TShellFolderTree(this);
    // Sets just the text and not the whole destination, so a choice in the tree is not sent back
    // to the tree.
    FFolderTree->OnFolderChanged = [this](const QString& folder) { FDestination->setEditText(folder); };
    return FFolderTree;
}

// Keeps the edit text and the folder tree in step when the destination comes from code.
void TMoveCopyDlg::SetDestination(const QString& folder)
{
    FDestination->setEditText(folder);
    if (FFolderTree)
        FFolderTree->SetFolder(folder);
}

// The controls depend on each other in a chain: grouping enables the two radio buttons, the smart
// one enables the artist preference, and that enables the limits and the folder name. With the
// tree page chosen, just its link stays usable. keyPressEvent relies on the button states set
// here.
void TMoveCopyDlg::UpdateStates()
{
    const bool destination = !FDestination->currentText().isEmpty();
    for (QPushButton* button : {FCopy, FMove, FPreview, FOk})
        button->setEnabled(destination);
    const bool sort = FSortFiles->isChecked();
    FSmart->setEnabled(sort);
    FTreePage->setEnabled(sort);
    FTreePageLink->setEnabled(sort && FTreePage->isChecked());
    FArtistPref->setEnabled(sort && FSmart->isChecked());
    // Tests whether the artist preference is enabled, not whether it is checked, so the limits can
    // be edited with the box clear. The line above must therefore come first.
    for (QWidget* control : std::initializer_list<QWidget*>{FAlbumLimit, FArtistLimit, FOtherLabel, FOtherFolder})
        control->setEnabled(FArtistPref->isEnabled());
}

void TMoveCopyDlg::UpdateStatus()
{
    // 64 bits, because a selection of music files easily passes the 2 GB an int can hold.
    int64_t size = 0;
    for (const TDBFieldID id : FSource)
        size += FDocument.DataBase->FileSize(id);
    FStatus->setText(QStringLiteral("Файлов для обработки - %1, общий размер - %2")
                         .arg(FSource.size())
                         .arg(SizeToStr(size)));
}

// Gives "DD\TMoveCopyDlg" for drops and "TMoveCopyDlg" otherwise, so the two dialogs remember
// separate options. The last path and the recent folders use Section() directly and are common to
// both.
QString TMoveCopyDlg::OptionsSection() const
{
    return FDrop ? QStringLiteral("DD\\") + Section() : Section();
}

// Here the drop mark is a suffix, "TMoveCopyDlgDD", unlike in OptionsSection; changing either form
// loses the stored settings.
QString TMoveCopyDlg::FrameRoot() const
{
    return QString::fromLatin1(RootKey) + u'\\' + Section() + Modificator;
}

// Reads the list entries and not the edit text, so a typed folder counts as recent only after
// AddRecent.
QStringList TMoveCopyDlg::RecentFolders() const
{
    QStringList folders;
    for (int i = 0; i < FDestination->count(); ++i)
        folders << FDestination->itemText(i);
    return folders;
}

void TMoveCopyDlg::ReadSettings()
{
    const QStringList recent = ReadRecentFolders();
    // The list is filled before the destination is set, because the first entry added to an empty
    // combo box becomes its current text.
    FDestination->clear();
    for (const QString& folder : recent)
        FDestination->addItem(FolderIcon(folder), folder);
    TRegIniFile reg(QString::fromLatin1(RootKey));
    if (FMode != kxConfig)
        SetDestination(reg.ReadString(Section(), QStringLiteral("LastUsedPath"), QString()));
    else
        FDestination->setEditText(QString());
    const QString section = OptionsSection();
    FSortFiles->setChecked(reg.ReadBool(section, QStringLiteral("SortFiles"), false));
    FRenameFiles->setChecked(reg.ReadBool(section, QStringLiteral("RenameFiles"), false));
    FFolderStrProcess->setChecked(reg.ReadBool(section, QStringLiteral("FolderStrProcess"), true));
    FHideDlg->setChecked(reg.ReadBool(section, QStringLiteral("HideDlg"), false));
    // Without a document there is no tree page to follow, so smart grouping wins over the stored
    // choice.
    const bool smart = reg.ReadBool(section, QStringLiteral("SmartSort"), true) || !FDocument.Document;
    (smart ? FSmart : FTreePage)->setChecked(true);
    SetTreePageIndex(reg.ReadInteger(section, QStringLiteral("SourceTreePageIdx"), 0));
    FArtistPref->setChecked(reg.ReadBool(section, QStringLiteral("ArtistPref"), false));
    // The registry may hold any number: 250 becomes 100 and -5 becomes 0.
    FAlbumLimit->SetValue(std::clamp(reg.ReadInteger(section, QStringLiteral("AlbumLimit"), 3), 0, 100));
    FArtistLimit->SetValue(std::clamp(reg.ReadInteger(section, QStringLiteral("ArtistLimit"), 3), 0, 100));
    FOtherFolder->setText(reg.ReadString(section, QStringLiteral("OtherFolder"), QString()));
    FAddCopyToDB->setChecked(reg.ReadBool(section, QStringLiteral("AddCopyToDB"), true));
    FFrame->LoadConfig(FrameRoot());
}

// Runs on Ok and at the start of an operation; Cancel and closing the window store nothing. The
// names and sections have to match those in ReadSettings.
void TMoveCopyDlg::WriteSettings()
{
    WriteRecentFolders(RecentFolders());
    TRegIniFile reg(QString::fromLatin1(RootKey));
    // The defaults dialog has no destination of its own and must not overwrite the last one used.
    if (FMode != kxConfig)
        reg.WriteString(Section(), QStringLiteral("LastUsedPath"), FDestination->currentText());
    const QString section = OptionsSection();
    reg.WriteBool(section, QStringLiteral("SortFiles"), FSortFiles->isChecked());
    reg.WriteBool(section, QStringLiteral("RenameFiles"), FRenameFiles->isChecked());
    reg.WriteBool(section, QStringLiteral("FolderStrProcess"), FFolderStrProcess->isChecked());
    reg.WriteBool(section, QStringLiteral("HideDlg"), FHideDlg->isChecked());
    reg.WriteBool(section, QStringLiteral("SmartSort"), FSmart->isChecked());
    reg.WriteInteger(section, QStringLiteral("SourceTreePageIdx"), FPageIndex);
    reg.WriteBool(section, QStringLiteral("ArtistPref"), FArtistPref->isChecked());
    reg.WriteInteger(section, QStringLiteral("AlbumLimit"), FAlbumLimit->Value());
    reg.WriteInteger(section, QStringLiteral("ArtistLimit"), FArtistLimit->Value());
    reg.WriteString(section, QStringLiteral("OtherFolder"), FOtherFolder->text());
    reg.WriteBool(section, QStringLiteral("AddCopyToDB"), FAddCopyToDB->isChecked());
    FFrame->SaveConfig(FrameRoot());
}

bool TMoveCopyDlg::HideDialog() const
{
    return FHideDlg->isChecked();
}

// The naming rules take the address of the frame's string processor, so the result must not
// outlive the dialog.
TMoveCopyOptions TMoveCopyDlg::Options()
{
    TMoveCopyOptions options;
    options.Destination = FDestination->currentText();
    // True for smart grouping only. With a tree page chosen it is false although the box is
    // checked, which is how Plan tells the two apart.
    options.SortFiles = FSortFiles->isChecked() && FSmart->isChecked();
    options.RenameFiles = FRenameFiles->isChecked();
    options.FolderStrProcess = FFolderStrProcess->isChecked();
    options.ArtistPref = FArtistPref->isChecked();
    options.AlbumLimit = FAlbumLimit->Value();
    options.ArtistLimit = FArtistLimit->Value();
    options.OtherFolder = FOtherFolder->text();
    options.Naming = TFileNamingRules{FFrame->RenamePattern(), &FFrame->StringProcessor()};
    return options;
}

// A folder already in the list, compared without regard to case, keeps its place and does not move
// to the top.
void TMoveCopyDlg::AddRecent(const QString& folder)
{
    for (int i = 0; i < FDestination->count(); ++i)
        if (FDestination->itemText(i).compare(folder, Qt::CaseInsensitive) == 0)
            return;
    // Stops the list changes from running UpdateStates several times over.
    const QSignalBlocker blocker(FDestination);
    FDestination->insertItem(0, FolderIcon(folder), folder);
    // With ten folders stored, the new one at the top makes eleven and the last one drops out.
    while (FDestination->count() > MaxRecentFolders)
        FDestination->removeItem(FDestination->count() - 1);
    // Inserting and removing entries can change the current text, so it is set again at the end.
    FDestination->setEditText(folder);
}

// Requires a database. The result may be incomplete, so callers must test Complete before using
// the paths.
TMoveCopyPlan TMoveCopyDlg::Plan()
{
    const TMoveCopyOptions options = Options();
    TSampleStatus status(this);
    status.show();
    status.SetStatus(QStringLiteral("Пожалуйста подождите..."), options.Destination);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The planner reports an empty folder while it gathers statistics, and the folder's name while
    // it forms paths.
    const auto progress = [&status](const QString& folder) {
        if (folder.isEmpty())
            status.SetStatus(QStringLiteral("Построение статистики..."), QString());
        else
            status.SetStatus(QStringLiteral("Формирование путей"), folder);
    };
    TMoveCopyPlan plan;
    try {
        // The tree page is used just when grouping is on, smart grouping is off and there is a
        // document. With grouping off, the second test leads to PlanMoveCopy, which then gets
        // SortFiles as false.
        if (options.SortFiles || !FSortFiles->isChecked() || !FDocument.Document)
            plan = PlanMoveCopy(*FDocument.DataBase, FSource, options, progress);
        else
            plan = PlanByTreePage(options, progress);
    } catch (...) {
        // Override cursors stack up, so the wait cursor has to be taken off on the failing path
        // too, or it would stay for the whole program.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return plan;
}

// Plans by the leaves of the chosen page, which may lack some of the files, for instance because
// of a filter. The user then decides whether to go on with those it has.
TMoveCopyPlan TMoveCopyDlg::PlanByTreePage(const TMoveCopyOptions& options,
                                           const std::function<void(const QString&)>& progress)
{
    const std::vector<TMoveCopyLeaf> leaves = TreePageLeaves(*FDocument.Document, FPageIndex, FSource);
    TMoveCopyPlan plan = PlanByLeaves(*FDocument.DataBase, FSource, leaves, options, progress);
    // An incomplete plan without items is returned without asking, since there is nothing to go on
    // with; the callers then do nothing.
    if (plan.Complete || plan.Items.empty())
        return plan;
    TKXMessage question;
    question.Text = QStringLiteral("Возможно по причине применения фильтров, либо из-за специфики выбранной страницы число "
                                   "файлов в полученой странице не соответствует числу файлов заданых в обработке. Вы всё "
                                   "равно желаете продолжить?");
    question.Caption = QStringLiteral("Ошибка согласования");
    question.Type = mtConfirmation;
    question.Buttons = mbYes | mbNo;
    question.DefaultButton = mbYes;
    // The question needs the normal cursor. The wait cursor is set again afterwards, so that the
    // restore in Plan still has its counterpart.
    QApplication::restoreOverrideCursor();
    const TModalResult answer = Questions().AskMessage(question);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The plan stays incomplete, and this is what stops Run and Preview.
    if (answer == mrNo)
        return plan;
    // The items the page shows are what goes.
    FSource = plan.Items;
    // With 10 files given and 8 on the page, FSource now holds those 8 and the status line has to
    // follow. A later Run after a Preview starts from the smaller list.
    UpdateStatus();
    plan.Complete = true;
    return plan;
}

// The index may come from the registry and no longer exist: a stored 4 with pages 0, 1 and 2 falls
// back to 0. If page 0 is not offered either, the link shows no text.
void TMoveCopyDlg::SetTreePageIndex(int index)
{
    const std::vector<TTreePageChoice> pages =
        FDocument.Document ? GroupingTreePages(*FDocument.Document) : std::vector<TTreePageChoice>{};
    const auto chosen = std::find_if(pages.begin(), pages.end(), [index](const TTreePageChoice& page) {
        return page.Index == index;
    });
    FPageIndex = chosen != pages.end() ? index : 0;
    const auto shown = std::find_if(pages.begin(), pages.end(), [this](const TTreePageChoice& page) {
        return page.Index == FPageIndex;
    });
    FTreePageLink->setText(shown != pages.end() ? shown->Name : QString());
}

// The index is captured by value, because the page list is gone by the time an entry is clicked.
void TMoveCopyDlg::BuildTreePageMenu()
{
    auto* menu = new QMenu(FTreePageLink);
    if (FDocument.Document)
        for (const TTreePageChoice& page : GroupingTreePages(*FDocument.Document))
            connect(menu->addAction(page.Name), &QAction::triggered, this,
                    [this, index = page.Index] { SetTreePageIndex(index); });
    // setMenu does not take ownership, so an earlier menu has to be deleted here; with none,
    // deleting null does nothing.
    delete FTreePageLink->menu();
    FTreePageLink->setMenu(menu);
}

// Returns nullptr when the plan is incomplete, such as after a No to the tree page question.
TMoveCopyPrvDlg* TMoveCopyDlg::Preview()
{
    const TMoveCopyPlan plan = Plan();
    return plan.Complete ? ShowMoveCopyPreview(plan.Paths, plan.DriveType, this) : nullptr;
}

// Needs a database. Except when the disc is missing, it ends by closing the dialog, even if the
// plan was incomplete and nothing was processed.
void TMoveCopyDlg::Run(TMainFileOperationType operation)
{
    TKXDataBase& db = *FDocument.DataBase;
    const QString destination = ResolveDiscDestination(db, FDestination->currentText(), this);
    FDestination->setEditText(destination);
    // A destination that still begins with "[" names a disc that could not be resolved. The dialog
    // stays open so that the user can choose another folder.
    if (destination.startsWith(u'[')) {
        TKXMessage message;
        message.Text = QStringLiteral("Диск %1 не найден").arg(PathRoot(destination));
        message.Type = mtError;
        message.Caption = QStringLiteral("Ошибка");
        Questions().AskMessage(message);
        return;
    }
    // Stored before planning, so the choices are kept even if the user gives up at the question.
    WriteSettings();
    const TMoveCopyPlan plan = Plan();
    if (plan.Complete) {
        AddRecent(destination);
        // WriteSettings saved the list before this folder was added, so it is written once more.
        WriteRecentFolders(RecentFolders());
        ProcessFilesWithProgress(plan.Items, db, plan.Paths, operation, FAddCopyToDB->isChecked(), FDocument.Player);
    }
    close();
}

void TMoveCopyDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys with modifiers, such as Ctrl+F5, go to the base class.
    if (event->modifiers() == Qt::NoModifier) {
        QPushButton* button = event->key() == Qt::Key_F5 ? FCopy : event->key() == Qt::Key_F6 ? FMove : nullptr;
        // A button hidden by the mode or disabled for want of a destination does not react to its
        // key either.
        if (button && !button->isHidden() && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

TMoveCopyDlg* ShowMoveCopyDialog(const TKXFileWorkDocument& document, const TDBFieldIDList& items,
                                 TCopyMoveDialogMode mode, QWidget* owner)
{
    // Planning and running use the database without testing it, so a dialog is not made without
    // one.
    if (items.empty() || !document.DataBase)
        return nullptr;
    auto* dialog = new TMoveCopyDlg(document, items, mode, false, false, owner);
    dialog->show();
    return dialog;
}

TMoveCopyDlg* ShowMoveCopyDropDialog(const TKXFileWorkDocument& document, const TDBFieldIDList& items,
                                     const QString& folder, bool forceShowAllButtons, TCopyMoveDialogMode mode,
                                     QWidget* owner)
{
    if (items.empty() || !document.DataBase)
        return nullptr;
    auto* dialog = new TMoveCopyDlg(document, items, mode, true, forceShowAllButtons, owner);
    // Replaces the last used path, which the constructor has just loaded.
    dialog->SetDestination(AddBackslash(folder));
    if (dialog->HideDialog()) {
        // Run may show questions and a progress window, and the dialog can be freed meanwhile; the
        // guard turns null in that case.
        QPointer<TMoveCopyDlg> guard(dialog);
        // Nobody is asked here, so every mode other than kxMoveDlg copies, kxCopyMove included.
        dialog->Run(mode == kxMoveDlg ? mfoMove : mfoCopy);
        if (guard)
            guard->deleteLater(); // never shown, so its close did not free it
        return nullptr;
    }
    dialog->show();
    return dialog;
}

TMoveCopyDlg* ShowMoveCopyDefaults(const TKXFileWorkDocument& document, QWidget* owner)
{
    // Passing true for drop makes this dialog edit the options that later drops use, including the
    // one that hides their dialog. The item list is empty because nothing is processed.
    auto* dialog = new TMoveCopyDlg(document, {}, kxConfig, true, false, owner);
    dialog->show();
    return dialog;
}
