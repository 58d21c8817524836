#pragma once
// TListVTree: a panel that holds several trees as pages, one of them shown, with a page
// switcher on top (a toolbar with one button per page, or in menu mode a link naming the
// active page that drops down a menu of the pages) and a thin fading separator under it. The
// panel knows nothing of catalogues: OnGetVirtualStringTreeClass makes each page's tree.
//
// ActivePageIndex is -1 or the index of an existing page at all times. Deleting the active
// page activates the page that takes its place (the one before it when it was the last), or
// none when no page is left.
//
// When the page buttons do not fit in one row, the switcher either wraps them onto further
// rows or shows a chevron that drops down the ones left over (its shrink mode); new panels
// start with DefShrinkMode. Rows that would take more than half of the panel's height give
// way to the chevron.
//
// Holding files dragged from another program over a page button for one second opens that
// page; the files themselves are never taken.
//
// Thread rules: main thread only.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TFixVirtualStringTree;
class TKXImageList;
class TTreeSeparator;
class TPageSwitcherFlow;

enum TShrinkMode { smNone, smWrap, smChevron };
// The shrink mode new page switchers start with.
extern TShrinkMode DefShrinkMode;

struct TListVTreePage
{
    TFixVirtualStringTree* Tree = nullptr; // owned by the panel
    void* Data = nullptr;                  // the owner's
    int32_t Tag = 0;
};
using PListVTreePage = TListVTreePage*;

class TListVTree : public QWidget
{
    Q_OBJECT
public:
    using TPageChangeEvent = std::function<void(TListVTree* sender, const TListVTreePage& page)>;
    using TOnGetVirtualStringTreeClass =
        std::function<TFixVirtualStringTree*(TListVTree* sender, const TListVTreePage& page, QWidget* parent)>;
    using TNotifyEvent = std::function<void(TListVTree* sender)>;

    explicit TListVTree(QWidget* parent = nullptr);
    ~TListVTree() override;

    TListVTreePage& AddPage(int32_t tag, int imageIndex, const QString& caption, void* data);
    void Delete(int index);
    void Clear();
    void ClearPages(bool invisibleOnly = false);
    void SetActivePage(int index);

    PListVTreePage ActivePage() const { return GetPage(FActivePageIndex); }
    void SetActivePagePtr(const TListVTreePage* page) { SetActivePage(IndexOfPage(page)); }
    int ActivePageIndex() const { return FActivePageIndex; }
    int PageCount() const { return int(FPages.size()); }
    PListVTreePage GetPage(int index) const;
    int IndexOfPage(const TListVTreePage* page) const;
    int IndexOfData(const void* data) const;
    QString PageName(int index) const { return Captions(index); }
    void SetPageName(int index, const QString& caption);
    int ImageIndex(int index) const;
    void SetImageIndex(int index, int imageIndex);
    QString Captions(int index) const;
    const QString& ActivePageName() const { return FActivePageName; }

    bool PageControlVisible() const { return FPageControlVisible; }
    void SetPageControlVisible(bool visible);
    bool PageSwitherMenu() const { return FPageSwitherMenu; }
    void SetPageSwitherMenu(bool menuMode);
    TShrinkMode PageControlShrinkMode() const { return FShrinkMode; }
    void SetPageControlShrinkMode(TShrinkMode mode);
    TPageSwitcherFlow* PageFlow() const { return FPageFlow; }
    void SetHeaderImageList(TKXImageList* images);
    void SetPopUpMenu(QMenu* menu);
    // The switcher's right-click menu; the button under the pointer is its hot item.
    void SetHeaderPopUpMenu(QMenu* menu) { FHeaderPopUpMenu = menu; }
    QAction* HotButton() const { return FHot; }
    QMenu* PopUpMenu() const { return FPopUpMenu; }

    QToolBar* PageControl() const { return FPageControl; }
    QToolButton* PageMenuControl() const { return FPageMenuControl; }
    QMenu* PageMenu() const { return FPageMenu; }
    TTreeSeparator* Separator() const { return FSeparator; }
    // The switcher button of a page (the toolbar shows the last added page first).
    QAction* PageButton(int index) const;
    // The button under a point of the toolbar that a drag of files rests on (nil: none).
    void DragRestsOn(QAction* button);
    QTimer& DragTimer() { return FDragTimer; }

    TPageChangeEvent OnGetPagepropertys, OnPageDestroy, OnPageClear, OnSetActivePage;
    TOnGetVirtualStringTreeClass OnGetVirtualStringTreeClass;
    TNotifyEvent OnPageChange, OnBeginClear;

protected:
    virtual void DoGetPagePropertys(const TListVTreePage& page);
    virtual void DoPageDestroy(const TListVTreePage& page);
    virtual void DoPageClear(const TListVTreePage& page);
    virtual void DoSetActivePage(const TListVTreePage& page);
    virtual void DoPageChange();
    virtual QString GetPageHint(const TListVTreePage& page, const QString& caption) const;
    virtual TFixVirtualStringTree* GetTreeClass(const TListVTreePage& page, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPageEntry
    {
        std::unique_ptr<TListVTreePage> Page;
        QAction* Button = nullptr;
    };
    void FillPageMenu();
    void ShowLinkOf(int index);
    void DragTimerFired();
    // The switcher's button bar of the shrink mode, shown unless the switcher is a menu or
    // hidden.
    QWidget* ButtonBar() const;
    void ShowSwitcher();
    QAction* ButtonAt(QObject* bar, const QPoint& at) const;

    std::vector<TPageEntry> FPages;
    int FActivePageIndex = -1;
    bool PageChanging = false;
    bool FPageControlVisible = true;
    bool FPageSwitherMenu = false;
    QString FActivePageName;
    QVBoxLayout* FLayout;
    QToolBar* FPageControl;
    TPageSwitcherFlow* FPageFlow;
    TShrinkMode FShrinkMode = DefShrinkMode;
    QActionGroup* FButtons;
    QToolButton* FPageMenuControl;
    QMenu* FPageMenu;
    TTreeSeparator* FSeparator;
    TKXImageList* FTreeImages = nullptr;
    QPointer<QMenu> FPopUpMenu;
    QPointer<QMenu> FHeaderPopUpMenu;
    QTimer FDragTimer;
    QPointer<QAction> FHot;
};
