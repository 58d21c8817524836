/*
 * Builds, places and runs the balloon question. RgnMessageDlg only packs its arguments into a
 * message for the question service; ExecRgnMessage unpacks such a message, has
 * CreateRgnMessageDialog lay it out and runs the dialog. The layout is done as if there were no
 * pointer; AlignWindow then picks the side, and SetTrianglePosition shifts the children and
 * enlarges the window to suit. Both the window mask and the painting come from Outline, so they
 * follow the same size and pointer side. The answer travels back through done(), from a button's
 * click or from reject().
 */
#include "controls/HSDialogs.h"

#include "controls/HSFlatButton.h"
#include "controls/KXMarkup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

#include <cmath>
#include <map>

using namespace BalloonGeometry;

namespace {

constexpr int IconSize = 32;

QStyle::StandardPixmap IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
        break;
    }
    // Doubles as the mark for "no icon": CreateRgnMessageDialog compares against it and then
    // leaves out the picture and its space.
    return QStyle::SP_CustomBase;
}

// A button caption's width, measured once per button kind for the process.
int CaptionWidth(const TBalloonButton& button, const QFontMetrics& metrics)
{
    static std::map<TMsgDlgBtn, int> widths;
    auto [at, added] = widths.try_emplace(button.Button, 0);
    if (added)
        at->second = metrics.horizontalAdvance(button.Caption);
    return at->second;
}

QScreen* ScreenAt(const QRect& bounds)
{
    // A centre that lies on no screen gives null as well and falls back to the primary screen. The
    // result can still be null when there is no screen at all, so callers keep a default size of
    // their own.
    QScreen* screen = bounds.isEmpty() ? nullptr : QGuiApplication::screenAt(bounds.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

QColor TfRgnDialog::BalloonColor()
{
    // Chosen at the first call and kept for the process, so the fill, the palette and the buttons
    // agree even if the screen's depth changes later.
    static const QColor color = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->depth() <= 8 ? QColor(0xFF, 0xFB, 0xF0) : QColor(0xFF, 0xFF, 0xCC);
    }();
    return color;
}

TfRgnDialog::TfRgnDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, BalloonColor());
    colors.setColor(QPalette::WindowText, Qt::black);
    colors.setColor(QPalette::ButtonText, Qt::black);
    setPalette(colors);
    setAutoFillBackground(false);
    setLayoutDirection(QGuiApplication::layoutDirection());
}

void TfRgnDialog::SetTrianglePosition(TTrianglePosition position)
{
    if (position == FTrianglePosition)
        return;
    // Both values are differences between the new side and the old one, so repeated changes do not
    // add up. They must be computed before FTrianglePosition is overwritten.
    const QPoint shift = ChildShiftFor(position) - ChildShiftFor(FTrianglePosition);
    const QSize grow = GrowthFor(position) - GrowthFor(FTrianglePosition);
    FTrianglePosition = position;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + shift);
    // The new side is already stored here, because a resize event rebuilds the region from it.
    setFixedSize(size() + grow);
    // If the growth is zero no resize event comes, and a hidden window gets its event only when
    // shown, so the region is rebuilt explicitly.
    BuildRegion();
}

void TfRgnDialog::AlignWindow(const QRect& editorBounds)
{
    const QScreen* screen = ScreenAt(editorBounds);
    const QRect screenArea = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QWidget* active = QApplication::activeWindow();
    // When there is no other active window to centre on, the balloon is centred on the screen.
    const QRect centreOn = active && active != this ? active->frameGeometry() : screenArea;
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The pointer's room counts in the balloon's height whichever side it will take.
    const QSize withPointer = size() - GrowthFor(FTrianglePosition) + QSize(0, PointerHeight);
    const TBalloonPlacement placement =
        AlignBalloon(editorBounds, editorBounds.isEmpty() ? size() : withPointer, caption, screenArea,
                     FXCursorOffset, FYCursorOffset, centreOn);
    // The pointer side is applied before the move, so the window has its final size when it
    // reaches the computed corner.
    SetTrianglePosition(placement.Pointer);
    move(placement.TopLeft);
    // SetTrianglePosition returns early when the side stays the same, so the mask is brought up to
    // date here in either case.
    BuildRegion();
}

QPainterPath TfRgnDialog::Outline() const
{
    QPainterPath outline;
    const QRect body = BalloonBody(size(), FTrianglePosition);
    // The half-pixel inset puts the one-pixel pen on pixel centres and keeps the border inside the
    // body. CornerEllipse is a diameter, so it is halved to get the radius.
    outline.addRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5), CornerEllipse / 2.0, CornerEllipse / 2.0);
    const QPolygon pointer = BalloonPointer(size(), FTrianglePosition);
    if (!pointer.isEmpty()) {
        QPainterPath triangle;
        triangle.addPolygon(QPolygonF(pointer));
        triangle.closeSubpath();
        // Uniting the shapes removes the edge they share; two separate paths would draw a line
        // across the pointer's base.
        outline = outline.united(triangle);
    }
    return outline;
}

void TfRgnDialog::BuildRegion()
{
    QPainterPath outline = Outline();
    // A window mask knows only whole pixels, so the outline is rounded to integer points here,
    // while paintEvent draws the exact path.
    setMask(QRegion(outline.toFillPolygon().toPolygon().united(QPolygon()), Qt::WindingFill));
    update();
}

void TfRgnDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    BuildRegion();
}

void TfRgnDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = Outline();
    painter.fillPath(outline, BalloonColor());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPath(outline);
}

void TfRgnDialog::mousePressEvent(QMouseEvent* event)
{
    // The surface acts as a caption: the balloon can be dragged by it.
    if (event->button() == Qt::LeftButton)
        FDragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfRgnDialog::mouseMoveEvent(QMouseEvent* event)
{
    // FDragFrom holds the distance from the window's corner to the press. With the window at (100,
    // 100) and a press at (130, 110) it is (30, 10); moving the mouse to (150, 115) then puts the
    // corner at (120, 105).
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - FDragFrom);
    QDialog::mouseMoveEvent(event);
}

// Escape and closing the window both arrive here. They answer with the cancel result found for the
// button set; when that is mrNone nothing happens, and the dialog stays open until a button is
// pressed.
void TfRgnDialog::reject()
{
    if (FCancelResult != mrNone)
        done(FCancelResult);
}

std::unique_ptr<TfRgnDialog> CreateRgnMessageDialog(const QString& message, TMsgDlgType type,
                                                    TMsgDlgButtons buttons, const QRect& editorBounds,
                                                    int xOffset, int yOffset)
{
    auto dialog = std::make_unique<TfRgnDialog>(QApplication::activeWindow());
    dialog->setFont(QApplication::font("QMessageBox"));
    dialog->SetCursorOffsets(xOffset, yOffset);
    dialog->FCancelResult = CancelBalloonResult(buttons);
    const QFontMetrics metrics(dialog->font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The mean width of the 52 letters, together with the font height, lets the margins and
    // buttons scale with the font.
    const int averageWidth = metrics.horizontalAdvance(letters) / 52;
    const QList<TBalloonButton> requested = BalloonButtons(buttons);
    int widestCaption = 0;
    for (const TBalloonButton& button : requested)
        widestCaption = qMax(widestCaption, CaptionWidth(button, metrics));
    const TMessageMetrics m = MessageMetrics(averageWidth, metrics.height(), widestCaption);

    const QString richText = MarkupToRichText(message);
    QTextDocument layout;
    layout.setDefaultFont(dialog->font());
    layout.setDocumentMargin(0);
    layout.setHtml(richText);
    const QScreen* screen = ScreenAt(editorBounds);
    // Lines wrap at half the screen's width at most, 960 on a screen 1920 wide. idealWidth below
    // then gives the width the wrapped text really uses, so a short message gets a narrow balloon.
    layout.setTextWidth((screen ? screen->geometry().width() : 1024) / 2);
    QSize text(int(std::ceil(layout.idealWidth())), int(std::ceil(layout.size().height())));

    const bool hasIcon = IconOf(type) != QStyle::SP_CustomBase;
    QSize block = text;
    if (hasIcon) {
        auto* icon = new QLabel(dialog.get());
        icon->setPixmap(dialog->style()->standardIcon(IconOf(type)).pixmap(IconSize, IconSize));
        icon->setGeometry(m.HorzMargin, m.VertMargin, IconSize, IconSize);
        block = QSize(text.width() + m.HorzSpacing + IconSize, qMax(text.height(), IconSize));
    }
    // Three buttons of 75 with a spacing of 6 take 3 * 75 + 2 * 6 = 237. The qMax keeps an empty
    // row at 0 instead of a negative spacing.
    const int rowWidth = int(requested.size()) * m.ButtonWidth + qMax(0, int(requested.size()) - 1) * m.ButtonSpacing;
    const int clientWidth = qMax(block.width(), rowWidth) + 2 * m.HorzMargin;
    const int clientHeight = block.height() + m.ButtonHeight + m.VertSpacing + 2 * m.VertMargin;
    // This size has no room for a pointer; SetTrianglePosition adds that, starting from tpNone.
    dialog->setFixedSize(clientWidth, clientHeight);

    auto* label = new QLabel(dialog.get());
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setText(richText);
    const int labelLeft = hasIcon ? m.HorzMargin + IconSize + m.HorzSpacing : m.HorzMargin;
    QRect labelRect(labelLeft, m.VertMargin, text.width() + 1, text.height());
    if (dialog->layoutDirection() == Qt::RightToLeft)
        labelRect.moveLeft(clientWidth - labelRect.left() - labelRect.width());
    label->setGeometry(labelRect);
    dialog->FMessageText = label;

    const TMsgDlgBtn defaultButton = DefaultBalloonButton(buttons);
    int x = (clientWidth - rowWidth) / 2;
    const int y = block.height() + m.VertMargin + m.VertSpacing;
    for (const TBalloonButton& spec : requested) {
        auto* button = new THSFlatButton(spec.Caption, dialog.get());
        button->setObjectName(spec.Name);
        button->SetShape(hbsRoundRect);
        button->SetColor(TfRgnDialog::BalloonColor());
        button->SetDownColor(TfRgnDialog::BalloonColor());
        button->SetFocusRectColor(Qt::black);
        button->SetBorderColor(dialog->palette().color(QPalette::Button));
        button->setGeometry(x, y, m.ButtonWidth, m.ButtonHeight);
        button->setDefault(spec.Button == defaultButton);
        // With autoDefault off, a button that gets the focus does not become the default, so Enter
        // stays with the button marked above.
        button->setAutoDefault(false);
        const TModalResult result = spec.Result;
        TfRgnDialog* owner = dialog.get();
        // The dialog is also the connection's context object, so the captured pointer is not used
        // after the dialog is gone.
        QObject::connect(button, &QPushButton::clicked, owner, [owner, result] { owner->done(result); });
        dialog->FButtons.append(button);
        x += m.ButtonWidth + m.ButtonSpacing;
    }
    // Must come last: it needs the final size, and a change of pointer side moves only children
    // that already exist.
    dialog->AlignWindow(editorBounds);
    return dialog;
}

TModalResult RgnMessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int,
                           const QRect& editorBounds, int xOffset, int yOffset)
{
    TKXMessage question;
    question.Text = message;
    question.Type = type;
    question.Buttons = buttons;
    const TMsgDlgBtn defaultButton = DefaultBalloonButton(buttons);
    const QList<TBalloonButton> requested = BalloonButtons(buttons);
    // A value of 0 means no default was found, and the first requested button takes its place.
    // With no buttons at all the 0 is kept, because first() needs a non-empty list.
    question.DefaultButton = defaultButton != 0 || requested.isEmpty() ? defaultButton : requested.first().Button;
    question.PointAt = editorBounds;
    question.PointOffset = QPoint(xOffset, yOffset);
    return Questions().AskMessage(question);
}

TModalResult ExecRgnMessage(const TKXMessage& message)
{
    std::unique_ptr<TfRgnDialog> dialog = CreateRgnMessageDialog(
        message.Text, message.Type, message.Buttons, message.PointAt, message.PointOffset.x(), message.PointOffset.y());
    // exec() returns what done() was given, which is a button's result or the cancel result.
    return TModalResult(dialog->exec());
}
