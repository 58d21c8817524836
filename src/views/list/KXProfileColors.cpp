/*
 * Holds the one set of colours that lists paint with and announces each replacement. A profile
 * change arrives as an event at a hidden follower object, which converts the current profile and
 * stores it through SetListProfileColors; that emits ColorsChanged, and clients read the new set
 * from ListProfileColors. The follower is created by the first call of
 * TKXColorsBroadcast::Instance, so profile changes before that call are not picked up.
 */
#include "views/list/KXProfileColors.h"

#include "views/colors/KXColors.h"

#include <QEvent>

namespace {

// Takes a full copy, so later changes to the profile do not show until the next conversion.
TKXProfileColors ColorsOfCurrentProfile()
{
    const TKXColorsArray& profile = CurrentProfileColors();
    auto colour = [&profile](TKXColor slot) { return KXColorToQColor(profile[slot]); };
    TKXProfileColors colors;
    colors.clKXBackground = colour(clKXBackground);
    colors.clKXFont = colour(clKXFont);
    colors.clKXSelectedText = colour(clKXSelectedText);
    colors.clKXDropMarkColor = colour(clKXDropMarkColor);
    colors.clKXDropTargetColor = colour(clKXDropTargetColor);
    colors.clKXFocusedSelectionColor = colour(clKXFocusedSelectionColor);
    colors.clKXGridLineColor = colour(clKXGridLineColor);
    colors.clKXSelectionRectangleBlendColor = colour(clKXSelectionRectangleBlendColor);
    colors.clKXSelectionRectangleBorderColor = colour(clKXSelectionRectangleBorderColor);
    colors.clKXTreeLineColor = colour(clKXTreeLineColor);
    colors.clKXUnfocusedSelectionColor = colour(clKXUnfocusedSelectionColor);
    colors.clKXGroupHightLight = colour(clKXGroupHightLight);
    colors.clKXPlayningBackGround = colour(clKXPlayningBackGround);
    colors.clKXPlayningColor = colour(clKXPlayningColor);
    colors.clKXNotAvaliableFontColor = colour(clKXNotAvaliableFontColor);
    colors.KXSelectionBlendFactor = CurrentBlendFactors().Selection;
    return colors;
}

// Hears the colour profiles' broadcast for every list and tree at once.
class TProfileFollower final : public QObject
{
protected:
    bool event(QEvent* event) override
    {
        // Other events go to the base class, which QObject needs for its own work such as deferred
        // deletion.
        if (event->type() != ColorsChangedEventType())
            return QObject::event(event);
        SetListProfileColors(ColorsOfCurrentProfile());
        return true;
    }
};

TKXProfileColors& Colors()
{
    static TKXProfileColors colors;
    return colors;
}

} // namespace

const TKXProfileColors& ListProfileColors()
{
    return Colors();
}

void SetListProfileColors(const TKXProfileColors& colors)
{
    // Stored before the signal, so that a directly connected slot already reads the new colours.
    Colors() = colors;
    Q_EMIT TKXColorsBroadcast::Instance().ColorsChanged();
}

TKXColorsBroadcast& TKXColorsBroadcast::Instance()
{
    static TKXColorsBroadcast broadcast;
    // The static initialiser runs once, so only one follower is registered however often Instance
    // is called. The broadcast is its parent and deletes it.
    static TProfileFollower* follower = [] {
        auto* created = new TProfileFollower;
        created->setParent(&broadcast);
        AddColorsClient(created);
        return created;
    }();
    (void)follower;
    return broadcast;
}
