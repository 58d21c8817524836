#pragma once
// The colours of the lists, trees and album view: fifteen named colours and three blend
// factors of the current profile, the program's one list of stored profiles and the controls
// that repaint when the profile changes. Applying a profile copies it into the current colours
// and sends KXM_COLORSCHANGED to every registered control, in registration order.
//
// A colour is the framework's 32-bit value: RGB with red in the low byte, or a reference to a
// system colour (high byte 0xFF, low byte the system colour's index, see TSysColor); views
// turn it into a QColor with KXColorToQColor.
//
// Registry layout under the key the caller names: "CurentProfile" (32-bit integer), and one
// sub-key per profile, "0", "1", ... in list order, with "ColorsArray" (60 bytes: 15 colours,
// 4 bytes each, little-endian), "KXSelectionBlendFactor", "KXGroupBlendFactor",
// "KXPlayningBlendFactor" (32-bit integers) and "ProfileName" (text).
//
// Thread rules: main thread only; the broadcast is synchronous.

#include "platform/Registry.h"

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

using TColor = uint32_t;

enum TKXColor {
    clKXBackground,
    clKXFont,
    clKXDropMarkColor,
    clKXDropTargetColor,
    clKXFocusedSelectionColor,
    clKXGridLineColor,
    clKXSelectionRectangleBlendColor,
    clKXSelectionRectangleBorderColor,
    clKXTreeLineColor,
    clKXUnfocusedSelectionColor,
    clKXGroupHightLight,
    clKXPlayningColor,
    clKXPlayningBackGround,
    clKXNotAvaliableFontColor,
    clKXSelectedText,
};
constexpr int KXColorCount = 15;

// The system colours a colour value may refer to (the indexes of the framework).
enum TSysColor : uint8_t {
    scButtonFace = 15,
    scButtonShadow = 16,
    scGrayText = 17,
    scHighlight = 13,
    scInactiveBorder = 11,
    scWindow = 5,
    scWindowText = 8,
};
constexpr TColor SysColorRef(TSysColor index) { return 0xFF000000u | index; }
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }

using TKXColorsArray = std::array<TColor, KXColorCount>;

// The message sent to every registered control when the colours change.
constexpr int KXM_COLORSCHANGED = 3024;
QEvent::Type ColorsChangedEventType();

struct TKXColorProfile
{
    TKXColorsArray ColorsArray{};
    uint8_t KXSelectionBlendFactor = 128;
    uint8_t KXGroupBlendFactor = 128;
    uint8_t KXPlayningBlendFactor = 128;
    QString ProfileName;
};
using PKXColorProfile = TKXColorProfile*;

struct TKXBlendFactors
{
    uint8_t Selection = 128;
    uint8_t Group = 128;
    uint8_t Playning = 128;
};

// The colours in use, the factors in use, and the built-in colours every new profile starts from.
TKXColorsArray& CurrentProfileColors();
TKXBlendFactors& CurrentBlendFactors();
const TKXColorsArray& SystemProfileColors();
// The display names of the colour editor, by slot.
const std::array<QString, KXColorCount>& ColorNames();

// Registers a control for KXM_COLORSCHANGED (once); a destroyed control drops out by itself.
void AddColorsClient(QObject* control);
void RemoveColorsClient(QObject* control);
int ColorsClientCount();
void BroadcastColorsChanged();

// Per byte of red, green and blue: (Factor x Color1 + (255 - Factor) x Color2) div 256.
TColor BlendColors(TColor color1, TColor color2, uint8_t factor);
// A colour value as a QColor, a system reference through the application's palette.
QColor KXColorToQColor(TColor color);

class TKXColorsProfileList
{
public:
    TKXColorsProfileList();

    int Count() const { return int(FItems.size()); }
    // Appends a profile of the built-in colours named "Новый профиль"; returns its index.
    int Add();
    void Delete(int index);
    void Clear() { FItems.clear(); }
    // The profile at index; outside the list, the Default profile.
    PKXColorProfile GetItem(int index);
    void ApplyProfile(int index);

    int CurentProfileIdx() const { return FCurent; }
    void SetCurentProfileIdx(int value);
    // The colours and factors in use, with an empty name.
    TKXColorProfile CurentProfile() const;

    void LoadFromReg(TRegistry& registry, const QString& key);
    void SaveToReg(TRegistry& registry, const QString& key) const;

    TKXColorProfile Default;

private:
    std::vector<std::unique_ptr<TKXColorProfile>> FItems;
    int FCurent = -1;
};

TKXColorsProfileList& ColorsProfileList();
