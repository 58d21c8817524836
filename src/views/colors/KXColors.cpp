/*
 * Keeps the current colours and blend factors in one state object shared by free functions, and
 * fills them from a list of profiles that can be stored in the registry. A profile reaches the
 * screen through ApplyProfile, which looks it up with GetItem, overwrites the shared colours and
 * factors and then sends an event to each registered control. Loading rebuilds the list and ends
 * in the same call, so controls are told even when nothing was stored. Views read the shared
 * values when they paint and resolve them with KXColorToQColor.
 */
#include "views/colors/KXColors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace {

// Slots follow the order of TKXColor. The entries are references, not RGB values: the first is
// 0xFF000005, which KXColorToQColor looks up in the palette in force at the time of the call.
const TKXColorsArray BuiltInColors = {
    SysColorRef(scWindow),       SysColorRef(scWindowText), SysColorRef(scHighlight),    SysColorRef(scHighlight),
    SysColorRef(scHighlight),    SysColorRef(scButtonFace), SysColorRef(scHighlight),    SysColorRef(scHighlight),
    SysColorRef(scButtonFace),   SysColorRef(scButtonFace), SysColorRef(scInactiveBorder), SysColorRef(scWindow),
    SysColorRef(scGrayText),     SysColorRef(scButtonShadow), SysColorRef(scWindow),
};

struct TColorsState
{
    TKXColorsArray Current = BuiltInColors;
    TKXBlendFactors Factors;
    // QPointer turns null when its object is destroyed, so a dead control leaves an empty entry
    // here until one of the functions below erases it.
    std::vector<QPointer<QObject>> Clients;
};

// The state is built on first use, so callers need no set-up step and start with the built-in
// colours and factors of 128.
TColorsState& State()
{
    static TColorsState state;
    return state;
}

class TColorsChangedEvent : public QEvent
{
public:
    TColorsChangedEvent() : QEvent(ColorsChangedEventType()) {}
};

// Writes the low byte first whatever the machine's byte order: 0xFF000005 becomes 05 00 00 FF.
QByteArray ColorsToBytes(const TKXColorsArray& colors)
{
    QByteArray bytes;
    for (const TColor color : colors)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((color >> shift) & 0xFF));
    return bytes;
}

// Reads 60 bytes without checking the length, so the caller must do that first, as ReadProfile
// does.
TKXColorsArray ColorsFromBytes(const QByteArray& bytes)
{
    // The array must start at zero because the bytes are or-ed in. The uint8_t cast below matters
    // as well: a char of 0xFF may be -1, and widening it directly would set all the higher bits.
    TKXColorsArray colors{};
    for (int i = 0; i < KXColorCount; ++i)
        for (int b = 0; b < 4; ++b)
            colors[size_t(i)] |= uint32_t(uint8_t(bytes[i * 4 + b])) << (8 * b);
    return colors;
}

// Sub-keys in the order the profiles were written: "10" after "9", then any other names.
QStringList InListOrder(QStringList names)
{
    // Numeric names sort by value before the rest, which sort as text: "b", "10", "2", "a" become
    // "2", "10", "a", "b". Names of equal value, such as "1" and "01", keep their incoming order.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        bool aNumber = false, bNumber = false;
        const qlonglong av = a.toLongLong(&aNumber), bv = b.toLongLong(&bNumber);
        if (aNumber != bNumber)
            return aNumber;
        return aNumber ? av < bv : a < b;
    });
    return names;
}

// Returns false for a profile that is not complete. The fields read up to that point stay changed,
// so the caller has to discard the profile, as LoadFromReg does.
bool ReadProfile(TRegistry& registry, TKXColorProfile& profile)
{
    try {
        // Type and size are tested before the data is decoded, since ColorsFromBytes indexes all
        // 60 bytes.
        if (registry.GetDataType(QStringLiteral("ColorsArray")) != TRegDataType::rdBinary ||
            registry.GetDataSize(QStringLiteral("ColorsArray")) != KXColorCount * 4)
            return false;
        profile.ColorsArray = ColorsFromBytes(registry.ReadBinaryData(QStringLiteral("ColorsArray")));
        // Only the low 8 bits of a stored factor are kept, so 300 would load as 44.
        profile.KXSelectionBlendFactor = uint8_t(registry.ReadInteger(QStringLiteral("KXSelectionBlendFactor")));
        profile.KXGroupBlendFactor = uint8_t(registry.ReadInteger(QStringLiteral("KXGroupBlendFactor")));
        profile.KXPlayningBlendFactor = uint8_t(registry.ReadInteger(QStringLiteral("KXPlayningBlendFactor")));
        if (!registry.ValueExists(QStringLiteral("ProfileName")))
            return false;
        profile.ProfileName = registry.ReadString(QStringLiteral("ProfileName"));
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

QString SubKey(const QString& key, const QString& name)
{
    return key.endsWith(u'\\') ? key + name : key + u'\\' + name;
}

} // namespace

QEvent::Type ColorsChangedEventType()
{
    // Registered once and kept, so senders and receivers compare the same value. Qt treats the
    // number as a hint and hands out another if it is taken, so use this function and not the
    // constant.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(QEvent::User + KXM_COLORSCHANGED));
    return type;
}

TKXColorsArray& CurrentProfileColors() { return State().Current; }
TKXBlendFactors& CurrentBlendFactors() { return State().Factors; }
const TKXColorsArray& SystemProfileColors() { return BuiltInColors; }

const std::array<QString, KXColorCount>& ColorNames()
{
    static const std::array<QString, KXColorCount> names = {
        QStringLiteral("Цвет фона"),
        QStringLiteral("Цвет шрифта"),
        QStringLiteral("Цвет маркера перетаскивания"),
        QStringLiteral("Цвет примемника при перетаскивании"),
        QStringLiteral("Цвет выделения"),
        QStringLiteral("Цвет линий в списке"),
        QStringLiteral("Цвет заливки прямоугольника выделения"),
        QStringLiteral("Цвет рамки прямоугольник выделения"),
        QStringLiteral("Цвет линий в дереве"),
        QStringLiteral("Цвет неактивного выделения"),
        QStringLiteral("Подсветка групп"),
        QStringLiteral("Цвет шрифта воспроизводимого файла"),
        QStringLiteral("Цвет фона воспроизводимого файла"),
        QStringLiteral("Цвет недоступного файла"),
        QStringLiteral("Цвет шрифта выделенного файла"),
    };
    return names;
}

void AddColorsClient(QObject* control)
{
    auto& clients = State().Clients;
    if (!control || std::find(clients.begin(), clients.end(), control) != clients.end())
        return;
    clients.emplace_back(control);
}

void RemoveColorsClient(QObject* control)
{
    auto& clients = State().Clients;
    // Comparing with a null control matches the entries of destroyed ones, so passing null clears
    // those out.
    clients.erase(std::remove(clients.begin(), clients.end(), control), clients.end());
}

int ColorsClientCount()
{
    // Destroyed controls are dropped before counting, so the call changes the client list as well
    // as reading it.
    auto& clients = State().Clients;
    clients.erase(std::remove(clients.begin(), clients.end(), nullptr), clients.end());
    return int(clients.size());
}

void BroadcastColorsChanged()
{
    // A copy: a control may register or unregister others while it repaints.
    const std::vector<QPointer<QObject>> clients = State().Clients;
    // A control destroyed during the loop shows up as null in the copy and is skipped. One
    // registered during the loop is not reached this time, and one unregistered during it still
    // gets the event.
    for (const QPointer<QObject>& client : clients) {
        if (!client)
            continue;
        try {
            TColorsChangedEvent event;
            QCoreApplication::sendEvent(client, &event);
        } catch (...) {
            // One control that fails to repaint must not keep the others in the old colours.
        }
    }
}

// Works on three bytes and leaves the high byte 0, so the result is an RGB value. With factor 128,
// bytes 200 and 100 give (25600 + 12700) / 256 = 149. Dividing by 256 means that even factor 255
// turns 255 over 0 into 254.
TColor BlendColors(TColor color1, TColor color2, uint8_t factor)
{
    TColor result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (color1 >> shift) & 0xFF, b = (color2 >> shift) & 0xFF;
        result |= ((factor * a + (255 - factor) * b) / 256) << shift;
    }
    return result;
}

QColor KXColorToQColor(TColor color)
{
    // A high byte other than 0xFF marks plain RGB with red lowest, so 0x000000FF is pure red.
    if ((color >> 24) != 0xFF)
        return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    const QPalette palette = QGuiApplication::palette();
    switch (color & 0xFF) {
    case scWindow: return palette.color(QPalette::Base);
    case scWindowText: return palette.color(QPalette::Text);
    case scHighlight: return palette.color(QPalette::Highlight);
    case scButtonFace: return palette.color(QPalette::Button);
    case scButtonShadow: return palette.color(QPalette::Dark);
    case scGrayText: return palette.color(QPalette::Disabled, QPalette::Text);
    case scInactiveBorder: return palette.color(QPalette::Midlight);
    default: return palette.color(QPalette::Window);
    }
}

TKXColorsProfileList::TKXColorsProfileList()
{
    Default.ColorsArray = BuiltInColors;
    Default.ProfileName = QStringLiteral("Системные цвета");
}

int TKXColorsProfileList::Add()
{
    auto profile = std::make_unique<TKXColorProfile>();
    profile->ColorsArray = BuiltInColors;
    profile->ProfileName = QStringLiteral("Новый профиль");
    FItems.push_back(std::move(profile));
    return Count() - 1;
}

void TKXColorsProfileList::Delete(int index)
{
    // An index outside the list is ignored. Profiles are held by pointer, so addresses obtained
    // from GetItem stay valid for the others, while their indexes after this one drop by one.
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

PKXColorProfile TKXColorsProfileList::GetItem(int index)
{
    // Returning Default means the result is never null, and index -1 serves as the choice of the
    // system colours.
    if (index < 0 || index >= Count())
        return &Default;
    return FItems[size_t(index)].get();
}

// Copies the values, so later edits to the profile show only after another call. Both copies are
// made before the broadcast because controls may read them while handling the event. FCurent is
// left alone.
void TKXColorsProfileList::ApplyProfile(int index)
{
    const TKXColorProfile& profile = *GetItem(index);
    CurrentProfileColors() = profile.ColorsArray;
    CurrentBlendFactors() = {profile.KXSelectionBlendFactor, profile.KXGroupBlendFactor, profile.KXPlayningBlendFactor};
    BroadcastColorsChanged();
}

void TKXColorsProfileList::SetCurentProfileIdx(int value)
{
    // Choosing the same index again does nothing. To show edits made to the current profile, call
    // ApplyProfile directly.
    if (value == FCurent)
        return;
    FCurent = value;
    ApplyProfile(value);
}

TKXColorProfile TKXColorsProfileList::CurentProfile() const
{
    TKXColorProfile profile;
    profile.ColorsArray = CurrentProfileColors();
    profile.KXSelectionBlendFactor = CurrentBlendFactors().Selection;
    profile.KXGroupBlendFactor = CurrentBlendFactors().Group;
    profile.KXPlayningBlendFactor = CurrentBlendFactors().Playning;
    return profile;
}

void TKXColorsProfileList::LoadFromReg(TRegistry& registry, const QString& key)
{
    Clear();
    if (registry.OpenKeyReadOnly(key)) {
        try {
            FCurent = registry.ReadInteger(QStringLiteral("CurentProfile"));
        } catch (const ERegistryException&) {
            FCurent = -1;
        }
        // The names are collected while the parent key is open, because the same registry object
        // then opens each sub-key in turn.
        const QStringList names = InListOrder(registry.GetKeyNames());
        registry.CloseKey();
        for (const QString& name : names) {
            if (!registry.OpenKeyReadOnly(SubKey(key, name)))
                continue;
            const int index = Add();
            // The profile is added first and filled in place. If reading fails it is still the
            // last one, so deleting it moves no other.
            if (!ReadProfile(registry, *GetItem(index)))
                Delete(index);
            registry.CloseKey();
        }
    }
    // Applied directly, since SetCurentProfileIdx would return early for an unchanged index. An
    // index with no profile behind it yields Default.
    ApplyProfile(FCurent);
}

void TKXColorsProfileList::SaveToReg(TRegistry& registry, const QString& key) const
{
    registry.CloseKey();
    // The old key goes first, so that a list cut from five profiles to three does not leave "3"
    // and "4" to be loaded next time.
    registry.DeleteKey(key);
    for (int i = 0; i < Count(); ++i) {
        const TKXColorProfile& profile = *FItems[size_t(i)];
        if (!registry.OpenKey(SubKey(key, QString::number(i)), true))
            continue;
        registry.WriteBinaryData(QStringLiteral("ColorsArray"), ColorsToBytes(profile.ColorsArray));
        registry.WriteInteger(QStringLiteral("KXSelectionBlendFactor"), profile.KXSelectionBlendFactor);
        registry.WriteInteger(QStringLiteral("KXGroupBlendFactor"), profile.KXGroupBlendFactor);
        registry.WriteInteger(QStringLiteral("KXPlayningBlendFactor"), profile.KXPlayningBlendFactor);
        registry.WriteString(QStringLiteral("ProfileName"), profile.ProfileName);
        registry.CloseKey();
    }
    // Written even for an empty list, so that the selected index is stored when there are no
    // sub-keys.
    if (registry.OpenKey(key, true)) {
        registry.WriteInteger(QStringLiteral("CurentProfile"), FCurent);
        registry.CloseKey();
    }
}

TKXColorsProfileList& ColorsProfileList()
{
    static TKXColorsProfileList list;
    return list;
}
