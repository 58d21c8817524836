/*
 * Turns a flat list of planned paths into a tree of roots, folders and file names and shows it in
 * a window that does not block its caller. The constructor builds the whole tree once, before the
 * window is shown, and nothing refreshes it later. Paths that share folders share nodes, which are
 * looked up through a helper that lives only while the tree is built. The window deletes itself on
 * close and stores its position as it goes, so a caller must not keep the returned pointer past
 * that.
 */
#include "filework/ui/MoveCopyPrvDlg.h"

#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "util/BroxPathUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char RootKey[] = "Software\\BROX\\Korvex";
const char DialogClass[] = "TMoveCopyPrvDlg";

QString RootIconName(int32_t driveType)
{
    switch (driveType) {
    case 2: return QStringLiteral("drive-removable-media");
    case 3: return QStringLiteral("drive-harddisk");
    case 4: return QStringLiteral("folder-network");
    case 5: return QStringLiteral("drive-optical");
    case 6: return QStringLiteral("media-flash");
    default: return QStringLiteral("folder");
    }
}

// The children of one node, found without regard to letter case.
class TNodeChildren
{
public:
    // Returns the existing node or creates it on first use. A null parent is a valid key and
    // stands for the top level. The icon counts only at creation, and the text keeps the letter
    // case of the first path that named the folder: "Rock" followed by "ROCK" gives one node,
    // "Rock".
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, const QIcon& icon)
    {
        QHash<QString, QTreeWidgetItem*>& children = FChildren[parent];
        // Both references point into the hashes, so nothing may be inserted between here and the
        // return.
        QTreeWidgetItem*& child = children[text.toCaseFolded()];
        if (!child) {
            child = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
            child->setText(0, text);
            child->setIcon(0, icon);
        }
        return child;
    }

private:
    QHash<QTreeWidgetItem*, QHash<QString, QTreeWidgetItem*>> FChildren;
};

} // namespace

TMoveCopyPrvDlg::TMoveCopyPrvDlg(const QStringList& paths, int32_t driveType, QWidget* parent)
    : QDialog(parent), FTree(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Предварительный просмотр расположения файлов"));
    setAttribute(Qt::WA_DeleteOnClose);
    FTree->setHeaderHidden(true);
    FTree->setUniformRowHeights(true);
    auto* expand = new QPushButton(QStringLiteral("Открыть все"), this);
    auto* collapse = new QPushButton(QStringLiteral("Закрыть все"), this);
    connect(expand, &QPushButton::clicked, FTree, &QTreeWidget::expandAll);
    connect(collapse, &QPushButton::clicked, FTree, &QTreeWidget::collapseAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(expand);
    buttons->addWidget(collapse);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTree);
    layout->addLayout(buttons);
    resize(460, 420);
    // Comes after the default size, which would otherwise overwrite the restored one.
    LoadWindowPos(this, QString::fromLatin1(RootKey), QString::fromLatin1(DialogClass));
    Build(paths, driveType);
}

TMoveCopyPrvDlg::~TMoveCopyPrvDlg()
{
    SaveWindowPos(this, QString::fromLatin1(RootKey), QString::fromLatin1(DialogClass));
}

void TMoveCopyPrvDlg::Build(const QStringList& paths, int32_t driveType)
{
    QElapsedTimer timer;
    timer.start();
    bool waitCursor = false;
    const QIcon folder = ThemeIcon(QStringLiteral("folder"));
    const QIcon network = ThemeIcon(QStringLiteral("folder-network"));
    const QIcon file = ThemeIcon(QStringLiteral("audio-x-generic"));
    const QIcon root = ThemeIcon(RootIconName(driveType));
    TNodeChildren nodes;
    for (const QString& path : paths) {
        // The wait cursor appears only when building takes longer than 150 ms, so short lists do
        // not make it flicker.
        if (!waitCursor && timer.elapsed() > 150) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            waitCursor = true;
        }
        const bool unc = path.startsWith(QLatin1String("\\\\"));
        // "D:\Rock\01.mp3" gives D, Rock and the leaf 01; "\\srv\music\01.mp3" gives srv, music
        // and 01, the first two with the network icon.
        QStringList parts = (unc ? path.mid(2) : path).split(u'\\', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        if (!unc && parts.first().endsWith(u':'))
            parts.first().chop(1);
        QString name = parts.takeLast();
        const qsizetype dot = name.lastIndexOf(u'.');
        // A dot in first place is no extension, so ".cue" stays whole, while "a.b.mp3" becomes
        // "a.b".
        if (dot > 0)
            name.truncate(dot);
        QTreeWidgetItem* node = nullptr;
        for (qsizetype level = 0; level < parts.size(); ++level) {
            const QIcon& icon = level == 0 ? (unc ? network : root) : (level == 1 && unc ? network : folder);
            node = nodes.Child(node, FTree, parts.at(level), icon);
        }
        // Leaves bypass the lookup, so two paths with the same file name still show as two rows.
        auto* leaf = node ? new QTreeWidgetItem(node) : new QTreeWidgetItem(FTree);
        leaf->setText(0, name);
        leaf->setIcon(0, file);
        leaf->setToolTip(0, path);
    }
    if (waitCursor)
        QApplication::restoreOverrideCursor();
}

void TMoveCopyPrvDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        // Closing waits until the window has been active once; a deactivation reported before that
        // is ignored.
        if (isActiveWindow())
            FWasActive = true;
        else if (FWasActive && isVisible())
            close();
    }
    QDialog::changeEvent(event);
}

TMoveCopyPrvDlg* ShowMoveCopyPreview(const QStringList& paths, int32_t driveType, QWidget* parent)
{
    auto* preview = new TMoveCopyPrvDlg(paths, driveType, parent);
    preview->show();
    return preview;
}
