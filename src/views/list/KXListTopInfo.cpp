// TKXList: the top information line with its status text and mini toolbar, and the link to
// the album view (which stands as a placeholder frame until the album view is built).
#include "views/list/KXList.h"

#include "catalogue/KXDataBase.h"
#include "views/list/KXListMiniTool.h"
#include "views/list/KXListTopInfoLine.h"
#include "views/models/KXListModel.h"

#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

// Called by the information button with the list's top-level window and the list; while it is
// empty, the click does nothing.
std::function<void(QWidget* mainWindow, TKXList* list)> TKXList::ListPropertiesHook;
QMenu* TKXList::ListTagWritePopup = nullptr;
// One menu serves every list. The toolbar button reads this pointer at click time, but the strip
// keeps its own copy for right clicks, refreshed only by StartTopInfoLine and BuildMiniToolbar.
QMenu* TKXList::ListColSetPopup = nullptr;

namespace {

// Registry through which SetListsImageList reaches the existing lists. A QPointer turns null when
// its list is destroyed, so a list needs no unregistering and readers must test each entry.
QList<QPointer<TKXList>>& LiveLists()
{
    static QList<QPointer<TKXList>> lists;
    return lists;
}

void PopUpAtMouse(QMenu* menu, TKXList* list)
{
    if (!menu)
        return;
    // The menu is shared, so the property is overwritten at each opening, before the menu shows,
    // to name the list it was opened for.
    menu->setProperty("popupComponent", QVariant::fromValue<QObject*>(list));
    menu->popup(QCursor::pos());
}

} // namespace

// The selection model must exist already, because the connections below bind to that object and do
// not follow a later replacement. The strip is made first, since BuildMiniToolbar and
// updateGeometries return early without it.
void TKXList::StartTopInfoLine()
{
    FTopInfoLine = new TKXListTopInfoLine(this);
    FStatusCache = std::make_unique<TKXListStatusCache>(ListStatusTemplate);
    FHintCache = std::make_unique<TKXListStatusCache>(ListHintTemplate);
    FTopInfoLine->ColSetPopup = ListColSetPopup;
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateTopInfoLine(); });
    // This signal also comes when only the current row moves and the selection stays the same.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateTopInfoLine(); });
    LiveLists().append(this);
    LiveLists().removeAll(nullptr);
    BuildMiniToolbar();
    updateGeometries();
}

// Dereferences the strip without a test, so callers must check FTopInfoLine first, as the methods
// here do.
TMToolbar& TKXList::MiniToolbar() const
{
    return FTopInfoLine->Toolbar();
}

int TKXList::TopInfoLineHeight() const
{
    if (!FShowTopStatus)
        return 0;
    // QFontInfo gives a pixel size even for a font set in points; a 13-pixel font makes a strip of
    // 17 pixels.
    return std::max(0, 4 + QFontInfo(font()).pixelSize());
}

void TKXList::SetShowTopInfoLine(bool value)
{
    FShowTopStatus = value;
    UpdateTopInfoLine();
    updateGeometries();
}

QString TKXList::TopInfoLineText() const
{
    return FTopInfoLine ? FTopInfoLine->Text() : QString();
}

void TKXList::SetTopInfoLineText(const QString& text)
{
    if (FTopInfoLine)
        FTopInfoLine->SetText(text);
}

// Runs on each selection change. An empty list gets an empty status and an empty hint without any
// call to the formatter.
void TKXList::UpdateTopInfoLine()
{
    if (!FTopInfoLine || !FShowTopStatus || !FDataSet || !FDataBase)
        return;
    // BuildMiniToolbar adds the information button first with tag 1; the checks allow for a
    // toolbar that is empty or starts with another button.
    if (TMToolButton* info = MiniToolbar().Items(0); info && info->Tag() == 1)
        info->SetEnabled(GetItemsCount() > 0);
    QString status;
    if (GetItemsCount() > 0) {
        const TDBFieldIDList all = FModel->Items();
        const TDBFieldIDList selected = GetSelectedItems();
        const QString kind = FieldCaption(FItemType);
        // Both caches keep the figures of all rows until RowsOrValuesChanged, so a new selection
        // costs only its own figures.
        status = FStatusCache->Render(*FDataBase, all, selected, FTitle, kind);
        FAdvHintText = FHintCache->Render(*FDataBase, all, selected, FTitle, kind);
    } else {
        FAdvHintText.clear();
    }
    SetTopInfoLineText(status);
}

void TKXList::RowsOrValuesChanged()
{
    // StartTopInfoLine creates both caches together, so one test covers both. Nothing is redrawn
    // here; the next UpdateTopInfoLine renders the new figures.
    if (FStatusCache) {
        FStatusCache->Invalidate();
        FHintCache->Invalidate();
    }
}

void TKXList::InvalidateTopInfoLine()
{
    if (FTopInfoLine)
        FTopInfoLine->update();
}

void TKXList::BuildMiniToolbar()
{
    if (!FTopInfoLine)
        return;
    TMToolbar& toolbar = MiniToolbar();
    // Clearing before the visibility test leaves a hidden strip with an empty toolbar, and
    // repeated calls cannot add the buttons twice.
    toolbar.Clear();
    if (!FShowTopStatus)
        return;
    // Returns the new button so that a call can chain SetEnabled. The image numbers follow the
    // icon order in DefaultMiniToolImages, so a replacement image list has to keep that order.
    auto add = [&toolbar](int tag, const QString& hint, int image, std::function<void(TMToolButton*)> click) {
        TMToolButton* button = toolbar.Add();
        button->SetTag(tag);
        button->SetHint(hint);
        button->SetImageIndex(image);
        button->OnClick = std::move(click);
        return button;
    };
    add(1, QStringLiteral("Показать информацию о списке"), 1, [this](TMToolButton*) {
        if (ListPropertiesHook)
            ListPropertiesHook(window(), this);
    })->SetEnabled(GetItemsCount() > 0);
    add(2, QStringLiteral("Записать теги"), 2, [this](TMToolButton*) { PopUpAtMouse(ListTagWritePopup, this); });
    add(3, QStringLiteral("Разрешить редактирование списка (F2)"), 3, [this](TMToolButton*) {
        SetWorkMode(WorkMode() == wmPlayList ? wmEditor : wmPlayList);
        BuildMiniToolbar();
    })->SetEnabled(FWorkMode == wmEditor);
    add(4, QStringLiteral("Параметры отображения списка"), 0,
        [this](TMToolButton*) { PopUpAtMouse(ListColSetPopup, this); });
    FTopInfoLine->ColSetPopup = ListColSetPopup;
}

void TKXList::SetListsImageList(TKXImageList* images)
{
    // Lists created later take their images from this default; the loop serves those that already
    // exist.
    SetDefaultMiniToolImages(images);
    for (const QPointer<TKXList>& list : LiveLists())
        if (list && list->FTopInfoLine) {
            list->MiniToolbar().SetImageList(images);
            list->UpdateTopInfoLine();
        }
}

// Stacks strip, header and viewport from top to bottom. With a header of 24 pixels and a strip of
// 17 the top margin is 41, the header starts 24 above the viewport and the strip 41 above it.
void TKXList::updateGeometries()
{
    TFixVirtualStringTree::updateGeometries();
    if (FPlacingStrip || !FTopInfoLine)
        return;
    // Changing the margins can resize the viewport and lead back into this method; the flag ends
    // that inner call before it lays out the strip again.
    FPlacingStrip = true;
    const int strip = TopInfoLineHeight();
    const int headerHeight = header()->isHidden() ? 0 : header()->sizeHint().height();
    if (viewportMargins().top() != headerHeight + strip)
        setViewportMargins(0, headerHeight + strip, 0, 0);
    // Read only after the margins are set, because they move the viewport that everything below is
    // placed against.
    const QRect view = viewport()->geometry();
    if (!header()->isHidden())
        header()->setGeometry(view.left(), view.top() - headerHeight, view.width(), headerHeight);
    FTopInfoLine->setGeometry(view.left(), view.top() - headerHeight - strip, view.width(), strip);
    FTopInfoLine->setVisible(strip > 0);
    if (FAlbumPlaceholder)
        FAlbumPlaceholder->setGeometry(view);
    FPlacingStrip = false;
}

void TKXList::SetViewType(TKXListViewType type)
{
    if (type == FViewType)
        return;
    FViewType = type;
    // Either way the filter box closes and the find highlight goes, as Esc does.
    if (HighLightOptions())
        HighLightOptions()->SetHighLightText(QString());
    if (type == tvtAlbums) {
        // Album view always starts from the top and in wmPlayList mode; switching back does not
        // restore the earlier mode.
        scrollToTop();
        SetWorkMode(wmPlayList);
        ShowAlbumPlaceholder(true);
    } else {
        ShowAlbumPlaceholder(false);
        viewport()->update();
    }
    UpdateTopInfoLine();
}

// A call with true creates a new frame without deleting an earlier one, so two such calls must not
// follow each other; SetViewType ensures this by returning when the type is unchanged.
void TKXList::ShowAlbumPlaceholder(bool shown)
{
    // Hidden before updateGeometries runs, which then counts the header height as 0 and gives that
    // room to the placeholder.
    header()->setHidden(shown);
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (!shown) {
        delete FAlbumPlaceholder;
        // Cleared before the layout call, which would otherwise use the deleted frame.
        FAlbumPlaceholder = nullptr;
        updateGeometries();
        return;
    }
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame);
    auto* label = new QLabel(QStringLiteral("Просмотр обложек альбомов появится позже"), frame);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    // Stored before updateGeometries, which sizes the frame through this member, so it already
    // covers the viewport when shown.
    FAlbumPlaceholder = frame;
    updateGeometries();
    frame->show();
    // The frame stays invisible while the list itself is hidden, and then focus is left where it
    // is.
    if (frame->isVisible())
        frame->setFocus();
}
