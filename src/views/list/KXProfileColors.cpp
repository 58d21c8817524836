#include "views/list/KXProfileColors.h"

namespace {

TKXProfileColors& Colors()
{
    static TKXProfileColors colors;
    return colors;
}

} // namespace

const TKXProfileColors& CurrentProfileColors()
{
    return Colors();
}

void SetCurrentProfileColors(const TKXProfileColors& colors)
{
    Colors() = colors;
    Q_EMIT TKXColorsBroadcast::Instance().ColorsChanged();
}

TKXColorsBroadcast& TKXColorsBroadcast::Instance()
{
    static TKXColorsBroadcast broadcast;
    return broadcast;
}
