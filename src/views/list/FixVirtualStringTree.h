#pragma once
// TFixVirtualStringTree: the base of every catalogue list and tree, a QTreeView with what all
// of them share:
// - the colours of the current colour profile, applied again when the profile changes;
// - the highlight of found text inside cell texts (TVTHighLightOptions), drawn by its delegate
//   over the cell text: matches on the match colours, the current match black on yellow;
// - the additional hint: the row under the mouse becomes the hint target, and after 10 s of
//   rest on it (1 s after a click) ShowAdditionalHint runs;
// - the control a drag started from (drags between the program's own controls keep their
//   source), reading dropped file names and the shared file source for the clipboard;
// - the shared background picture that the main window can lay under all lists and trees,
//   aligned to the window so that it runs on across the views.
//
// Thread rules: main thread only.

#include "views/list/KXCellTextCache.h"
#include "views/list/VTHighLightOptions.h"

#include <QPixmap>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <memory>

class QMimeData;

class TFixVirtualStringTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TFixVirtualStringTree(QWidget* parent = nullptr);
    ~TFixVirtualStringTree() override;

    TVTHighLightOptions* HighLightOptions() const { return FVTHighLightOptions.get(); }

    QModelIndex AdditionalHintTargetNode() const { return FAdditionalHintTargetNode; }
    void SetAdditionalHintTargetNode(const QModelIndex& node);
    QTimer& AdditionalHintTimer() { return FAdditionalHintTimer; }

    // The selected row before node in display order, or the last selected row for an invalid
    // node; invalid when nothing is selected.
    QModelIndex GetPreviousSelected(const QModelIndex& node) const;

    QWidget* DragSourceControl() const;

    // Applies the current colour profile.
    virtual void UpdateColors();
    // Forgets the hint target; subclasses clear their rows after calling it.
    virtual void Clear();

    // The shared background: taken when the shared picture has a width, dropped otherwise.
    virtual void SetSharedBackground();
    virtual void UnsetSharedBackground();
    bool ShowsSharedBackground() const { return FShowBackground; }

protected:
    virtual std::unique_ptr<TVTHighLightOptions> CreateHighLightOptions();
    // A subclass's own options, which the base's constructor cannot create.
    void SetHighLightOptions(std::unique_ptr<TVTHighLightOptions> options) { FVTHighLightOptions = std::move(options); }
    virtual void ShowAdditionalHint() {}
    virtual void HideAdditionalHint() {}

    void startDrag(Qt::DropActions supportedActions) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    void AdditionalHintTimerTimer();
    void PaintSharedBackground();

    std::unique_ptr<TVTHighLightOptions> FVTHighLightOptions;
    QPersistentModelIndex FAdditionalHintTargetNode;
    QTimer FAdditionalHintTimer;
    bool FShowBackground = false;
};

// Paints cells with the found-text highlight of its tree.
class TFixItemDelegate : public QStyledItemDelegate
{
public:
    explicit TFixItemDelegate(TFixVirtualStringTree* tree);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The cell without the highlight: the style's item painting.
    virtual void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Where the style draws a cell's text, inside its focus-frame margins. A cell of text
    // alone (no icon, no check box) gives its text the whole cell: the style would lay the
    // text out only to find that.
    QRect CellTextRect(const QStyleOptionViewItem& option) const;
    TKXCellTextCache& TextCache() const { return FTextCache; }

private:
    void PaintHighLight(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TFixVirtualStringTree* FTree;
    mutable TKXCellTextCache FTextCache;
    mutable const QStyle* FMarginStyle = nullptr;
    mutable int FTextMargin = 0;
};

// --- the shared background picture ---
const QPixmap& SharedTreeBackground();
// Copies picture into the shared one, then every registered view takes it (or drops it when
// the picture is empty) and repaints.
void SetSharedTreeBackground(const QPixmap& picture);
void UnsetSharedTreeBackground();
const QList<TFixVirtualStringTree*>& ThemedViews();

// --- drags and files ---
QWidget* GetDragSourceControl();
void SetDragSourceControl(QWidget* control);
// Appends the dropped files to files, in the order of the drop and in the program's path
// form; raises EKXError when the data carries no files.
void ReadDroppedFileNames(const QMimeData* data, QStringList& files);

// The file source of the lists, trees and tabs: they fill it and put its files on the
// clipboard or into a drag.
class TDropFileSource
{
public:
    QStringList Files; // program paths
    // The files as drag or clipboard data (host paths as file URLs).
    QMimeData* MakeMimeData() const;
    void CopyToClipboard() const;
};
TDropFileSource& SharedDropFileSource();
