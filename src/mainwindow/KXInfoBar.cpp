/*
 * Builds the dock once and afterwards only changes its texts, while the tree-page links are
 * deleted and rebuilt on each call. SetItem stores the followed id and pushes its texts into the
 * widgets; the click handlers read that id when they run, so they act on the item followed at that
 * moment. Link texts pass through SetLinkText, which keeps the full text on the button, and the
 * event filter shortens them anew whenever a link changes its width. Actions other than rating
 * leave through the callbacks, which may be unset.
 */
#include "mainwindow/KXInfoBar.h"

#include "catalogue/KXDataBase.h"
#include "controls/KXIconTheme.h"
#include "controls/KXImageList.h"
#include "controls/RateTrackbar.h"
#include "mainwindow/KXFocusedItemText.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dynamic property that holds a link's whole text. The button's own text may already be
// shortened, so a widened link could not get its lost part back from there.
const char* const FullTextProperty = "kxFullText";

// The order matters: the constructor fills FValues in this order and SetItem pairs its texts with
// FValues by index. A new field needs its text at the same position there.
const std::pair<TFields, const char*> ValueFields[] = {
    {fkxArtist, "Исполнитель"}, {fkxAlbum, "Альбом"}, {fkxGenre, "Жанр"}, {fkxDate, "Дата"}};

} // namespace

TKXInfoBar::TKXInfoBar(TKXDataBase& dataBase, TKXImageList* treeImages, QWidget* parent)
    : QDockWidget(QStringLiteral("Информация"), parent), FDataBase(dataBase), FTreeImages(treeImages)
{
    setObjectName(QStringLiteral("InfoBar"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(6, 4, 4, 4);
    layout->setSpacing(3);

    auto* values = new QGridLayout;
    values->setHorizontalSpacing(10);
    values->setVerticalSpacing(1);
    int row = 0;
    for (const auto& [field, caption] : ValueFields) {
        auto* label = new QLabel(QString::fromUtf8(caption), body);
        label->setEnabled(false); // the field names stay in the background
        QPushButton* link = NewLink(body);
        // The init-capture copies the field into the handler, since a structured binding cannot be
        // captured by name before C++20, and the copy outlives the loop.
        connect(link, &QPushButton::clicked, this, [this, field = field] {
            if (FItem && OnFindSame)
                OnFindSame(FItem, field);
        });
        values->addWidget(label, row, 0);
        values->addWidget(link, row, 1);
        FValues.emplace_back(field, link);
        ++row;
    }
    values->setColumnStretch(1, 1);
    layout->addLayout(values);

    auto* fileCaption = new QLabel(QStringLiteral("Файл"), body);
    fileCaption->setEnabled(false);
    layout->addSpacing(4);
    layout->addWidget(fileCaption);
    FFileInfo = new QLabel(body);
    FFileInfo->setObjectName(QStringLiteral("iblFileInfo"));
    FFileInfo->setWordWrap(true);
    layout->addWidget(FFileInfo);
    FPlayCount = new QLabel(body);
    FPlayCount->setObjectName(QStringLiteral("ib"));
    FPlayCount->setWordWrap(true);
    layout->addWidget(FPlayCount);
    FRate = new TRateTrackbar(body);
    FRate->setObjectName(QStringLiteral("RateTrackbar1"));
    FRate->setToolTip(QStringLiteral("Оценка композиции"));
    FRate->SetChecked(RatingStarsChecked());
    FRate->SetUnchecked(RatingStarsUnchecked());
    // The new rating goes straight to the catalogue. With no item followed the click stores
    // nothing.
    FRate->OnClick = [this](TRateTrackbar* bar) {
        if (FItem)
            FDataBase.SetRate(FItem, bar->Value());
    };
    layout->addWidget(FRate, 0, Qt::AlignLeft);
    FPath = NewLink(body);
    FPath->setObjectName(QStringLiteral("lnFilePath"));
    FPath->setToolTip(QStringLiteral("Перейти к файлу"));
    connect(FPath, &QPushButton::clicked, this, [this] {
        if (FItem && OnOpenFile)
            OnOpenFile(FItem);
    });
    layout->addWidget(FPath);

    layout->addSpacing(6);
    auto* findCaption = new QLabel(QStringLiteral("Найти на странице дерева:"), body);
    findCaption->setObjectName(QStringLiteral("iblFindInTree"));
    layout->addWidget(findCaption);
    FTreeLinksArea = new QScrollArea(body);
    FTreeLinksArea->setObjectName(QStringLiteral("TBXPageScroller2"));
    FTreeLinksArea->setFrameShape(QFrame::NoFrame);
    FTreeLinksArea->setWidgetResizable(true);
    FTreeLinksArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* linksBody = new QWidget(FTreeLinksArea);
    FTreeLinksLayout = new QVBoxLayout(linksBody);
    FTreeLinksLayout->setContentsMargins(10, 0, 2, 0);
    FTreeLinksLayout->setSpacing(0);
    // The stretch stays the last layout entry and pushes the links to the top; SetFindInTreeLinks
    // inserts in front of it.
    FTreeLinksLayout->addStretch(1);
    FTreeLinksArea->setWidget(linksBody);
    layout->addWidget(FTreeLinksArea, 1);
    body->setMinimumWidth(240); // room for an album's name beside its label
    setWidget(body);
    // Built after the showing has run its course: never while the window is going.
    connect(
        this, &QDockWidget::visibilityChanged, this,
        [this](bool visible) {
            if (visible && OnVisibilityChanged)
                OnVisibilityChanged();
        },
        Qt::QueuedConnection);
    // Puts the dock into its empty state. It must come last, because SetItem writes to the value
    // links, labels, rating bar and path link made above.
    SetItem(nullptr);
}

// Makes a button that looks like a text link. Its width policy is Ignored, so a long path or album
// name cannot force the dock wider; the text is cut to the given width instead. The event filter
// installed here is what triggers that cut after a resize, so a link made in another way would
// keep a stale text.
QPushButton* TKXInfoBar::NewLink(QWidget* parent)
{
    auto* link = new QPushButton(parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::TabFocus);
    link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    link->installEventFilter(this);
    link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; border: none;"
                                       " padding: 1px 2px; }"
                                       "QPushButton:hover { text-decoration: underline; }"));
    return link;
}

// Answers nullptr for a field that has no link in the bar, so callers must check the result.
QPushButton* TKXInfoBar::ValueLink(TFields field) const
{
    for (const auto& [linkField, link] : FValues)
        if (linkField == field)
            return link;
    return nullptr;
}

void TKXInfoBar::SetItem(TDBFieldID id)
{
    FItem = id;
    const TKXFocusedItemText text = FocusedItemText(FDataBase, id);
    setWindowTitle(text.HasItem && !text.Title.isEmpty() ? text.Title : QStringLiteral("Информация"));
    const QString* values[] = {&text.Artist, &text.Album, &text.Genre, &text.Date};
    // Relies on FValues holding exactly the four fields of ValueFields in the same order; a longer
    // FValues would read past the end of the local array.
    for (size_t i = 0; i < FValues.size(); ++i)
        SetLinkText(FValues[i].second, *values[i]);
    FFileInfo->setText(text.HasItem ? text.FileInfo : QString());
    FPlayCount->setText(text.HasItem ? text.PlayCount : QString());
    FRate->SetValue(uint8_t(text.Rate));
    FRate->setEnabled(text.HasItem);
    SetLinkText(FPath, text.FilePath);
    FPath->setToolTip(text.HasItem ? QStringLiteral("Перейти к файлу\n") + text.FilePath
                                   : QStringLiteral("Перейти к файлу"));
}

void TKXInfoBar::SetFindInTreeLinks(const std::vector<TKXFindInTreeLink>& links)
{
    // Deleting a button also removes it from its parent and from the layout, so only the stretch
    // is left there. The pointers in FTreeLinks dangle until the clear that follows.
    for (QPushButton* old : FTreeLinks)
        delete old;
    FTreeLinks.clear();
    QWidget* body = FTreeLinksArea->widget();
    for (const TKXFindInTreeLink& link : links) {
        QPushButton* button = NewLink(body);
        // A missing image list, an index outside 0 to Count() - 1 or an empty icon all end in the
        // theme's tree icon, so an image index of -1 can stand for no picture.
        QIcon icon = FTreeImages && link.ImageIndex >= 0 && link.ImageIndex < FTreeImages->Count()
                         ? FTreeImages->Icon(link.ImageIndex)
                         : QIcon();
        button->setIcon(icon.isNull() ? ThemeIcon(QStringLiteral("view-list-tree")) : icon);
        button->setToolTip(link.Description);
        // Set after the icon, because ElideLink takes the icon's room off the width; the minimum
        // height below then counts both.
        SetLinkText(button, link.Name);
        button->setMinimumHeight(button->sizeHint().height());
        connect(button, &QPushButton::clicked, this, [this, tab = link.PageTab] {
            if (FItem && OnFindInTree)
                OnFindInTree(FItem, tab);
        });
        // With only the stretch present the count is 1 and the first link goes to index 0; the
        // next goes to index 1. The links thus keep the order of the list and the stretch stays
        // last.
        FTreeLinksLayout->insertWidget(FTreeLinksLayout->count() - 1, button);
        FTreeLinks.push_back(button);
    }
}

void TKXInfoBar::SetLinkText(QPushButton* link, const QString& text)
{
    link->setProperty(FullTextProperty, text);
    ElideLink(link);
}

// Shows as much of the stored text as fits. At width 200 without an icon 190 pixels are left; with
// an icon 16 pixels wide the room is 200 - 22 - 10 = 168. The limit never falls below 20, so a
// very narrow link does not ask for a negative width. A link with no width yet gets the full text
// and is cut by its first resize.
void TKXInfoBar::ElideLink(QPushButton* link)
{
    const QString full = link->property(FullTextProperty).toString();
    if (link->width() <= 0) {
        link->setText(full);
        return;
    }
    const int iconRoom = link->icon().isNull() ? 0 : link->iconSize().width() + 6;
    // A path keeps its drive and its file name; other texts lose their end.
    const Qt::TextElideMode mode = link == FPath ? Qt::ElideMiddle : Qt::ElideRight;
    link->setText(link->fontMetrics().elidedText(full, mode, std::max(20, link->width() - iconRoom - 10)));
}

bool TKXInfoBar::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and then passed on, so the button still handles its own resize.
    if (event->type() == QEvent::Resize)
        if (auto* link = qobject_cast<QPushButton*>(watched))
            ElideLink(link);
    return QDockWidget::eventFilter(watched, event);
}
