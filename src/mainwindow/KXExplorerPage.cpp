/*
 * Shows folders in a tree and one folder's contents in a list, and turns drops on either into
 * OnDropItems calls. A click in the tree or a double click on a folder in the list leads to
 * ShowFolder, which moves both views; the shown folder is stored only as the root path of FFiles.
 * Drag events are caught by an event filter on the two viewports: ViewOf finds the view,
 * DropFolder the target, ExplorerAcceptsDrop decides, and the views' own drop handling is
 * bypassed.
 */
#include "mainwindow/KXExplorerPage.h"

#include "views/list/FixVirtualStringTree.h"
#include "views/list/KXControlWithDBItems.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {

// The folder view's model in the program's language: Russian headers and sizes.
class TKXFileSystemModel : public QFileSystemModel
{
public:
    using QFileSystemModel::QFileSystemModel;

    // Replaces only the four horizontal display captions; other roles, such as alignment, and
    // other sections keep the base model's answer.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QString captions[] = {QStringLiteral("Имя"), QStringLiteral("Размер"), QStringLiteral("Тип"),
                                           QStringLiteral("Изменён")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return captions[section];
        return QFileSystemModel::headerData(section, orientation, role);
    }
    // Sizes and dates are formatted by the default QLocale, so their language follows the
    // program's setting. A folder gets an empty size cell.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == SizeColumn)
            return isDir(index) ? QVariant() : QVariant(QLocale().formattedDataSize(size(index)));
        if (role == Qt::DisplayRole && index.column() == DateColumn)
            return QLocale().toString(lastModified(index), QLocale::ShortFormat);
        return QFileSystemModel::data(index, role);
    }

    // These must match the fixed column order of QFileSystemModel: name, size, type, date.
    static constexpr int SizeColumn = 1;
    static constexpr int TypeColumn = 2;
    static constexpr int DateColumn = 3;
};

} // namespace

// A side cast from the dragging control to the interface; it gives null for a control without
// catalogue items and when there is no source control at all.
IKXControlWithDBItems* CatalogueDragSource()
{
    return dynamic_cast<IKXControlWithDBItems*>(GetDragSourceControl());
}

TKXExplorerPage::TKXExplorerPage(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("ExplorerPage"));
    FFolders = new TKXFileSystemModel(this);
    // The tree lists folders only and the view lists files too, which is why each needs a model of
    // its own.
    FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FFolders->setRootPath(QDir::rootPath());
    FFiles = new TKXFileSystemModel(this);
    FFiles->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);

    FTree = new QTreeView(this);
    FTree->setObjectName(QStringLiteral("VirtualExplorerTreeview1"));
    FTree->setModel(FFolders);
    FTree->setRootIndex(FFolders->index(QDir::rootPath()));
    for (int column = 1; column < FFolders->columnCount(); ++column)
        FTree->hideColumn(column);
    FTree->header()->hide();
    FView = new QTreeView(this);
    FView->setObjectName(QStringLiteral("VirtualExplorerListview1"));
    FView->setModel(FFiles);
    FView->setRootIsDecorated(false);
    FView->setSortingEnabled(true);
    FView->sortByColumn(0, Qt::AscendingOrder);
    FView->hideColumn(TKXFileSystemModel::TypeColumn); // the system's type names are not Russian
    FView->header()->resizeSection(0, 260);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FTree), static_cast<QAbstractItemView*>(FView)}) {
        view->setAcceptDrops(true);
        // A scroll area's drag events arrive at its viewport, not at the view, so both the drop
        // permission and the filter belong there.
        view->viewport()->setAcceptDrops(true);
        view->setDragDropMode(QAbstractItemView::DropOnly);
        view->viewport()->installEventFilter(this);
    }
    addWidget(FTree);
    addWidget(FView);
    setStretchFactor(1, 2);
    // An index is valid only in the model that made it: tree indexes go to FFolders, view indexes
    // to FFiles.
    connect(FTree, &QTreeView::clicked, this, [this](const QModelIndex& index) { ShowFolder(FFolders->filePath(index)); });
    connect(FView, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (FFiles->isDir(index))
            ShowFolder(FFiles->filePath(index));
    });
    // Comes last, as it needs both models attached to their views.
    ShowFolder(QDir::homePath());
}

QString TKXExplorerPage::ShownFolder() const { return FFiles->rootPath(); }

void TKXExplorerPage::ShowFolder(const QString& hostPath)
{
    FView->setRootIndex(FFiles->setRootPath(hostPath));
    const QModelIndex inTree = FFolders->index(hostPath);
    // A folder the tree's model has no index for leaves the tree's current row alone. Setting the
    // current row does not emit clicked, so this does not call ShowFolder again.
    if (inTree.isValid()) {
        FTree->setCurrentIndex(inTree);
        FTree->scrollTo(inTree);
    }
}

QAbstractItemView* TKXExplorerPage::ViewOf(QObject* viewport) const
{
    if (viewport == FTree->viewport())
        return FTree;
    if (viewport == FView->viewport())
        return FView;
    return nullptr;
}

// pos is in viewport coordinates, as indexAt expects. With /data shown, the row of folder Music
// gives /data/Music and a file's row gives an empty path. Empty space means /data in the view, but
// nothing in the tree, where no single folder is shown. The cast holds because both views are
// given a QFileSystemModel.
QString TKXExplorerPage::DropFolder(QAbstractItemView* view, const QPoint& pos) const
{
    const QModelIndex index = view->indexAt(pos);
    auto* model = static_cast<QFileSystemModel*>(view->model());
    if (!index.isValid())
        return view == FView ? ShownFolder() : QString();
    return model->isDir(index) ? model->filePath(index) : QString();
}

bool TKXExplorerPage::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* view = ViewOf(watched);
    const QEvent::Type type = event->type();
    // Only these three event types derive from QDropEvent, so this test must precede the cast
    // below.
    if (!view || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return QSplitter::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    IKXControlWithDBItems* source = CatalogueDragSource();
    const QString folder = DropFolder(view, drop->position().toPoint());
    // Asked again on each move, so the cursor changes between refusal and acceptance as it passes
    // over files and folders. Returning true keeps the event from the view.
    if (!ExplorerAcceptsDrop(source != nullptr, folder)) {
        drop->ignore();
        return true;
    }
    if (type != QEvent::Drop) {
        drop->acceptProposedAction();
        return true;
    }
    // The items are moved or copied by the dialog only: the drag's own action stays none.
    drop->setDropAction(Qt::IgnoreAction);
    // A plain accept keeps the action just set; acceptProposedAction would put the proposed one
    // back.
    drop->accept();
    // source cannot be null here, since ExplorerAcceptsDrop has refused that case.
    if (OnDropItems)
        OnDropItems(*source, folder, ExplorerDropMode(drop->modifiers()));
    return true;
}
