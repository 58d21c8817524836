/*
 * Keeps window positions in the registry and lays out rows of buttons. SaveWindowPos packs a
 * form's normal rectangle and show state into a fixed block of bytes under the current user's key;
 * LoadWindowPos reads the block back, and centres the form whenever it cannot be applied.
 * PlacementOf and ApplyPlacement must therefore agree on the index of each field. PlaceButtons
 * first gives all the buttons one width and then sets them from the right edge.
 */
#include "controls/KXVCLTools.h"

#include "platform/Registry.h"
#include "util/KXError.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// Eleven 32-bit integers; the size is also stored as the first of them.
constexpr int PlacementSize = 44;
constexpr int32_t ShowNormal = 1;
constexpr int32_t ShowMinimized = 2;
constexpr int32_t ShowMaximized = 3;

// The root key may be given with or without its trailing backslash; both lead to the same key.
QString PositionsKey(const QString& rootKey)
{
    return (rootKey.endsWith(QLatin1Char('\\')) ? rootKey : rootKey + QLatin1Char('\\')) +
           QStringLiteral("FormsPositions");
}

// Without a name the class name is used, so forms of one class share a single saved position.
QString ValueNameOf(QWidget* form, const QString& valueName)
{
    return valueName.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : valueName;
}

QByteArray PlacementOf(QWidget* form)
{
    // A maximized or minimized form reports the geometry it will return to, so that its normal
    // size is not lost.
    const QRect normal = form->isMaximized() || form->isMinimized() ? form->normalGeometry() : form->geometry();
    const int32_t show = form->isMinimized() ? ShowMinimized : form->isMaximized() ? ShowMaximized : ShowNormal;
    // The last four are left, top, right and bottom, with right and bottom one past the edge: a
    // form of 640 x 480 at (100,50) stores 100, 50, 740, 530.
    const std::array<int32_t, 11> fields = {PlacementSize, 0, show, -1, -1, -1, -1, normal.left(), normal.top(),
                                            normal.left() + normal.width(), normal.top() + normal.height()};
    QByteArray bytes(PlacementSize, '\0');
    for (size_t i = 0; i < fields.size(); ++i)
        qToLittleEndian<int32_t>(fields[i], bytes.data() + 4 * i);
    return bytes;
}

bool ApplyPlacement(QWidget* form, const uint8_t* bytes, int size)
{
    // Both sizes are checked before any other field is read, since the last field ends exactly at
    // byte 44.
    if (size != PlacementSize || qFromLittleEndian<int32_t>(bytes) != PlacementSize)
        return false;
    auto field = [bytes](int index) { return qFromLittleEndian<int32_t>(bytes + 4 * index); };
    const QRect normal(QPoint(field(7), field(8)), QSize(field(9) - field(7), field(10) - field(8)));
    // Rejected before the form is touched, so a false result means that the form is unchanged.
    if (normal.width() <= 0 || normal.height() <= 0)
        return false;
    // The normal rectangle goes in before the state, so that a maximized form has it to return to.
    // A show value other than maximized or minimized counts as normal.
    form->setGeometry(normal);
    const int32_t show = field(2);
    form->setWindowState(show == ShowMaximized   ? Qt::WindowMaximized
                         : show == ShowMinimized ? Qt::WindowMinimized
                                                 : Qt::WindowNoState);
    return true;
}

} // namespace

// A control that is itself a window is its own answer; a null control gives null.
QWidget* ParentFormOf(QWidget* control)
{
    for (QWidget* widget = control; widget; widget = widget->parentWidget())
        if (widget->isWindow())
            return widget;
    return nullptr;
}

void CenterFormOnScreen(QWidget* form)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->geometry().size();
    // On a 1920 x 1080 screen a form of 800 x 600 goes to (560,240).
    form->move(size.width() / 2 - form->width() / 2, size.height() / 2 - form->height() / 2);
}

int RequiredButtonWidth(QWidget* control)
{
    // Tested first because a QPushButton is also a QAbstractButton and would otherwise get the
    // smaller allowance of 10.
    if (qobject_cast<QPushButton*>(control)) {
        auto* button = static_cast<QPushButton*>(control);
        return button->fontMetrics().horizontalAdvance(button->text()) + 20;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->fontMetrics().horizontalAdvance(button->text()) + 10;
    return control->width();
}

void EqualizeButtonWidths(const QList<QWidget*>& buttons)
{
    // The least width: needs of 60 and 70 give 75 for both, needs of 60 and 92 give 92.
    int width = 75;
    for (QWidget* button : buttons)
        width = std::max(width, RequiredButtonWidth(button));
    for (QWidget* button : buttons)
        button->resize(width, button->height());
}

void PlaceButtons(QWidget* container, const QList<QWidget*>& buttons, bool doubleBottom, int margin)
{
    if (buttons.isEmpty())
        return;
    // The widths must be final before the positions are worked out from them.
    EqualizeButtonWidths(buttons);
    const QWidget* first = buttons.first();
    const int top = container->height() - (doubleBottom ? 2 * margin : margin) - first->height();
    int right = container->width() - margin;
    // The first button ends up rightmost. In a container 400 wide with margin 10 and buttons 75
    // wide, the first stands at 315 and the second at 230.
    for (QWidget* button : buttons) {
        button->move(right - button->width(), top);
        right = button->x() - margin;
    }
}

void SaveWindowPos(QWidget* form, const QString& rootKey, const QString& valueName)
{
    const QByteArray placement = PlacementOf(form);
    if (placement.size() != PlacementSize)
        throw EKXError(QStringLiteral("SaveWindowPos: Невозможно получит параметры отображения формы."));
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    // True creates the key when it is missing. A failure to save throws, whereas LoadWindowPos
    // falls back to centring.
    if (!registry.OpenKey(PositionsKey(rootKey), true))
        throw EKXError(
            QStringLiteral("SaveWindowPos: Невозможно создать ключ в реестре для сохранения параметров отображения формы."));
    registry.WriteBinaryData(ValueNameOf(form, valueName), placement);
}

void LoadWindowPos(QWidget* form, const QString& rootKey, const QString& valueName)
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    bool applied = false;
    if (registry.OpenKeyReadOnly(PositionsKey(rootKey))) {
        std::array<uint8_t, PlacementSize> bytes{};
        const int size = registry.ReadBinaryData(ValueNameOf(form, valueName), bytes.data(), PlacementSize);
        // A missing value, a block of another size or an empty rectangle all leave applied false,
        // and the form is centred.
        applied = size > 0 && ApplyPlacement(form, bytes.data(), size);
    }
    if (!applied)
        CenterFormOnScreen(form);
}
