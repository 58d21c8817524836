/*
 * Renders a list's status text from templates and paints it on a strip beside a mini toolbar. The
 * text is made in two passes, so the figures of all rows can be kept while those of the selection
 * change. The toolbar is no widget of its own: the strip places it, draws it and forwards mouse
 * events to it, and it asks for repaints and cursor shapes through callbacks. While a toolbar
 * button is hot, its hint takes the place of the status.
 */
#include "views/list/KXListTopInfoLine.h"

#include "catalogue/KXDataBaseStatistics.h"
#include "controls/KXIconTheme.h"
#include "controls/XPImageList.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

namespace {

// Must stay above the two templates, which are built from it during static initialisation in order
// of definition.
const QString StatusHead = QStringLiteral("%6 - \"%1\"");

TKXImageList*& DefaultImages()
{
    static TKXImageList* images = nullptr;
    return images;
}

} // namespace

// Codes with & take the selection's figures and codes with % those of all rows.
const QString ListStatusTemplate = StatusHead
    + QStringLiteral(": файлов - &7 из %7, размер - &2 из %2, продолжительность - &3 из %3, средняя скорость потока - %4");
const QString ListHintTemplate = StatusHead + QStringLiteral("\r\nФайлов - %7, размер - %2\r\n")
    + QStringLiteral("продолжительность - %3, средняя скорость потока - %4");

QString ListStatusText(TKXDataBase& db, const TDBFieldIDList& all, const TDBFieldIDList& selected,
                       const QString& templ, const QString& title, const QString& kindCaption)
{
    return TKXDataBaseStatistics(db).Format(all, &selected, templ, title, kindCaption);
}

namespace {

// Stand-ins for the title and the kind's caption while the two sets are rendered apart, so
// that what they hold is never read as template codes.
const QString TitleMark = QString(QChar(0xE001));
const QString KindMark = QString(QChar(0xE002));

} // namespace

// Turns the template into a second template with the figures of all rows filled in, then fills in
// the selection. For 120 files with 3 selected, "&7 из %7" is escaped to "&&7 из %7", becomes "&7
// из 120" and ends as "3 из 120". A changed set of rows shows only after Invalidate, while title
// and caption may change freely, since the cached text holds only their marks.
QString TKXListStatusCache::Render(TKXDataBase& db, const TDBFieldIDList& all, const TDBFieldIDList& selected,
                                   const QString& title, const QString& kindCaption)
{
    TKXDataBaseStatistics statistics(db);
    if (!FValid) {
        QString allOnly = FTemplate;
        allOnly.replace(u'&', QStringLiteral("&&")); // the selection's codes come through as they stand
        FAllRows = statistics.Format(all, nullptr, allOnly, TitleMark, KindMark);
        // This text is the template of the next pass, so a % or / that came out of the first one
        // is doubled to survive as plain text.
        FAllRows.replace(u'%', QStringLiteral("%%")).replace(u'/', QStringLiteral("//"));
        FValid = true;
    }
    // An empty first pass is cached as well, so the result stays empty until Invalidate.
    if (FAllRows.isEmpty())
        return {};
    const TDBFieldIDList none;
    QString text = statistics.Format(none, &selected, FAllRows, QString(), QString());
    if (text.isEmpty()) // the selection's last figure was empty: the one-step rules decide
        return ListStatusText(db, all, selected, FTemplate, title, kindCaption);
    return text.replace(TitleMark, title).replace(KindMark, kindCaption);
}

TKXImageList* DefaultMiniToolImages()
{
    TKXImageList*& images = DefaultImages();
    // Built on first use, when the application object that icons and ownership need exists.
    // Setting the default to null makes the next call build this set again.
    if (!images) {
        auto* made = new TXPImageList(14, 14, qApp); // the application owns it
        // The order fixes the image indexes BuildMiniToolbar uses: 0 for display settings, 1 for
        // information, 2 for writing tags, 3 for editing.
        for (const char* name : {"view-list-details", "documentinfo", "document-save", "document-edit"})
            made->Add(ThemeIcon(QString::fromLatin1(name)).pixmap(made->ImageSize()).toImage());
        images = made;
    }
    return images;
}

void SetDefaultMiniToolImages(TKXImageList* images)
{
    // Affects only strips created afterwards; existing toolbars keep the list they were given.
    DefaultImages() = images;
}

TKXListTopInfoLine::TKXListTopInfoLine(QWidget* list) : QWidget(list)
{
    // Without tracking, move events come only while a mouse button is held, and no toolbar button
    // would turn hot on hovering.
    setMouseTracking(true);
    // Qt then skips erasing the background, so paintEvent has to cover the whole strip.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FToolbar.SetImageList(DefaultMiniToolImages());
    FToolbar.OnNeedRepaint = [this](TMToolbar*) { update(); };
    FToolbar.OnCursor = [this](Qt::CursorShape cursor) { setCursor(cursor); };
}

void TKXListTopInfoLine::SetText(const QString& text)
{
    if (text == FText)
        return;
    FText = text;
    update();
}

QString TKXListTopInfoLine::ShownText() const
{
    const TMToolButton* hot = FToolbar.Items(FToolbar.HotIndex());
    return hot ? hot->Hint() : FText;
}

// Aligns the toolbar to the right edge: a toolbar 100 wide in a strip of 400 starts at 300.
// Painting calls this too, because adding or removing buttons changes the width without a resize.
void TKXListTopInfoLine::PlaceToolbar()
{
    const int width = FToolbar.CalcFullWidth();
    FToolbar.SetClientRect(QRect(this->width() - width, 0, width, height()), true);
}

void TKXListTopInfoLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceToolbar();
}

void TKXListTopInfoLine::paintEvent(QPaintEvent*)
{
    PlaceToolbar();
    // Sized in device pixels to stay sharp on scaled screens: a strip of 400 by 20 at a ratio of
    // 1.5 needs 600 by 30. Drawing still uses logical coordinates.
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&buffer);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);

    const bool hintShown = FToolbar.HotIndex() >= 0;
    QFont font = this->font();
    font.setUnderline(hintShown);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    // Leaves 10 pixels on the left and 3 before the toolbar: with the toolbar at 300 the text gets
    // 287. A strip too narrow for both gives width 0, not a negative one.
    const QRect textRect(10, 0, std::max(0, FToolbar.ClientRect().left() - 3 - 10), height());
    QString text = ShownText();
    // Tabs are replaced before measuring, so that the elided text matches the width drawn.
    text.replace(u'\t', QStringLiteral("    "));
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(Qt::AlignVCenter | Qt::TextSingleLine) | (hintShown ? Qt::AlignRight : Qt::AlignLeft),
                     shown);
    FToolbar.DoDraw(painter);
    painter.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

void TKXListTopInfoLine::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Reset before MouseMove, so that a cursor the toolbar asks for during that call is not
    // undone.
    if (FToolbar.ButtonAtPos(at) < 0) {
        QToolTip::hideText();
        unsetCursor();
    }
    FToolbar.MouseMove(at);
}

void TKXListTopInfoLine::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    QToolTip::hideText();
    // Tested before the toolbar area, so with a menu installed a right press opens it over the
    // buttons too and the toolbar does not see that press.
    if (event->button() == Qt::RightButton && ColSetPopup) {
        ColSetPopup->setProperty("popupComponent", QVariant::fromValue<QObject*>(parentWidget()));
        ColSetPopup->popup(event->globalPosition().toPoint());
        return;
    }
    if (FToolbar.ClientRect().contains(at))
        FToolbar.MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TKXListTopInfoLine::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Passed on wherever it lands, unlike the press, because Qt also delivers here the release of
    // a button dragged off the strip.
    FToolbar.MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void TKXListTopInfoLine::leaveEvent(QEvent* event)
{
    FToolbar.MouseLeave();
    unsetCursor();
    QWidget::leaveEvent(event);
}
