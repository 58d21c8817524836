/*
 * Presents a list of catalogue items, those with dead file links or those newly added, as a page
 * of the main list or in a window of its own. ShowDeadLinks and ShowAddedFiles are the entry
 * points and meet in ShowResult, which picks the place. The window recomputes its title and status
 * text in UpdateCaption after a model reset, a selection change or a database notification passed
 * on by TEar. Its kind decides the captions, the delete controls and the name its placement is
 * stored under.
 */
#include "filework/ui/DeadViewerDlg.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStatistics.h"
#include "catalogue/KXNotifications.h"
#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "filework/ui/KXItemListModel.h"
#include "filework/ui/KXRunResultsHost.h"
#include "util/LogFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString ProgramKey = QStringLiteral("Software\\BROX\\Korvex");
const QChar ResultKind = QLatin1Char('S');
constexpr int ResultImage = 104;

// The main window's status-bar statistics: the whole list, then the selection.
const QString StatusFormat = QStringLiteral("%6 - \"%1\": файлов - &7 из %7, размер - &2 из %2, продолжительность - &3 из %3, "
                                            "средняя скорость потока - %4");

// Without a host the main list cannot be used, so a request for it falls back to the window. That
// window has no parent and frees itself on close.
void ShowResult(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList, TDeadViewerKind kind, const QString& title)
{
    IKXRunResultsHost* host = RunResultsHost();
    if (onMainList && host) {
        host->ShowItemsOnNewPage(ids, title, ResultKind, ResultImage);
        return;
    }
    auto* viewer = new TDeadViewerDlg(kind, db, ids);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
}

QToolButton* ToolButton(QWidget* parent, const QString& text, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(ThemeIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

QString DeadLinksTitle()
{
    return QStringLiteral("Неверные ссылки на файлы");
}

QString AddedFilesTitle()
{
    return QStringLiteral("Добавленые в базу данных файлы");
}

class TDeadViewerDlg::TEar final : public TKXDBControlsNotificator
{
public:
    explicit TEar(TDeadViewerDlg& dialog) : FDialog(dialog) {}
    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void*, void*) override
    {
        // Notices about another database are dropped; of the rest, just those on loading,
        // clearing, appending or deleting refresh the totals.
        if (dataBase != &FDialog.FDataBase)
            return;
        if (reason == kxnCleared || reason == kxnItemsDeleted || reason == kxnLoaded || reason == kxnItemsAppended)
            FDialog.UpdateCaption();
    }

private:
    TDeadViewerDlg& FDialog;
};

TDeadViewerDlg::TDeadViewerDlg(TDeadViewerKind kind, TKXDataBase& db, const TDBFieldIDList& ids, QWidget* parent)
    : QDialog(parent, Qt::Window), FTag(kind), FDataBase(db), FModel(new TKXItemListModel(db, ids, this))
{
    setWindowIcon(ThemeIcon(kind == dvkDeadLinks ? QStringLiteral("edit-delete") : QStringLiteral("list-add")));
    ShowOnMainButton = ToolButton(this, QStringLiteral("Показать в закладке главного окна"), QStringLiteral("tab-new"));
    DeleteAllButton = ToolButton(this, QStringLiteral("Удалить все из базы данных и выйти"), QStringLiteral("edit-delete"));
    AutoDeleteCheck = new QCheckBox(QStringLiteral("Не показывать этот диалог в дальнейшем (удалять автоматически)"), this);
    List = new QTreeView(this);
    List->setModel(FModel);
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->header()->resizeSection(0, 220);
    List->header()->resizeSection(1, 160);
    List->header()->resizeSection(2, 160);
    StatusBar = new QLabel(this);
    StatusBar->setTextFormat(Qt::PlainText);

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(ShowOnMainButton);
    toolbar->addWidget(DeleteAllButton);
    toolbar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(AutoDeleteCheck);
    layout->addWidget(List, 1);
    layout->addWidget(StatusBar);
    if (kind == dvkAddedFiles) {
        DeleteAllButton->hide();
        AutoDeleteCheck->hide();
    } else if (IKXRunResultsHost* host = RunResultsHost()) {
        AutoDeleteCheck->setChecked(host->AutoDeleteDeadOnUpdate());
    }
    resize(760, 420);
    // The kind is part of the name, so the two windows keep separate placements. A failed load
    // does not stop the window from opening.
    try {
        LoadWindowPos(this, ProgramKey, QStringLiteral("TDeadViewerDlg%1").arg(int(kind)));
    } catch (...) {
    }

    connect(ShowOnMainButton, &QToolButton::clicked, this, &TDeadViewerDlg::ShowOnMainList);
    connect(DeleteAllButton, &QToolButton::clicked, this, &TDeadViewerDlg::DeleteAllAndClose);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TDeadViewerDlg::UpdateCaption);
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDeadViewerDlg::UpdateCaption);
    // Created after the widgets, since a notification leads to UpdateCaption, which needs the
    // model, the view and the status label.
    FEar = std::make_unique<TEar>(*this);
    UpdateCaption();
}

// Defined here, where TEar is a complete type, as destroying its unique_ptr requires.
TDeadViewerDlg::~TDeadViewerDlg() = default;

TDBFieldIDList TDeadViewerDlg::Items() const
{
    return FModel->Items();
}

QString TDeadViewerDlg::BaseCaption() const
{
    return FTag == dvkDeadLinks ? QStringLiteral("Элементы базы данных имеющиее неверные ссылки на файлы")
                                : QStringLiteral("Добавленые в базу данных композиции");
}

void TDeadViewerDlg::UpdateCaption()
{
    const TDBFieldIDList items = Items();
    const TKXDataBaseStatistics statistics(FDataBase);
    setWindowTitle(BaseCaption() + statistics.Format(items, QStringLiteral(" (файлов - %7, %2)"), QString(), QString()));
    // An empty list still gets its title, but the status line is blanked.
    if (items.empty()) {
        StatusBar->clear();
        return;
    }
    TDBFieldIDList selected;
    // selectedRows gives one index per selected row, whatever the number of columns, so an item is
    // not counted once per column.
    for (const QModelIndex& index : List->selectionModel()->selectedRows())
        selected.push_back(FModel->Items().at(size_t(index.row())));
    const QString title = FTag == dvkDeadLinks ? DeadLinksTitle() : AddedFilesTitle();
    StatusBar->setText(statistics.Format(items, &selected, StatusFormat, title, QStringLiteral("Список")));
}

void TDeadViewerDlg::ShowOnMainList()
{
    if (IKXRunResultsHost* host = RunResultsHost())
        host->ShowItemsOnNewPage(Items(), windowTitle(), ResultKind, ResultImage);
    close();
}

// What is needed is copied to locals first, because close() puts the window up for deletion and no
// member should be touched after it. close() also runs closeEvent, so a newly ticked automatic
// deletion is stored before the items go.
void TDeadViewerDlg::DeleteAllAndClose()
{
    const TDBFieldIDList items = Items();
    TKXDataBase& db = FDataBase;
    close();
    db.DelItems(items);
}

void TDeadViewerDlg::closeEvent(QCloseEvent* event)
{
    // A placement that cannot be saved is logged and stops neither the close nor the setting
    // below.
    try {
        SaveWindowPos(this, ProgramKey, QStringLiteral("TDeadViewerDlg%1").arg(int(FTag)));
    } catch (...) {
        LogTrace(QStringLiteral("TDeadViewerDlg.closeEvent: положение окна не записано"));
    }
    // Added files skip this: their hidden box was not loaded from the host, so writing it back
    // would switch automatic deletion off.
    if (FTag == dvkDeadLinks)
        if (IKXRunResultsHost* host = RunResultsHost())
            host->SetAutoDeleteDeadOnUpdate(AutoDeleteCheck->isChecked());
    QDialog::closeEvent(event);
}

void ShowDeadLinks(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList)
{
    if (ids.empty())
        return;
    IKXRunResultsHost* host = RunResultsHost();
    // Checked before the place is chosen, so automatic deletion applies with onMainList too and
    // nothing is shown.
    if (host && host->AutoDeleteDeadOnUpdate()) {
        db.DelItems(ids);
        return;
    }
    ShowResult(ids, db, onMainList, dvkDeadLinks, DeadLinksTitle());
}

// Consults no host setting: the list goes on as it is, even when empty.
void ShowAddedFiles(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList)
{
    ShowResult(ids, db, onMainList, dvkAddedFiles, AddedFilesTitle());
}
