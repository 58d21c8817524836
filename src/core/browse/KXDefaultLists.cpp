#include "browse/KXDefaultLists.h"

static void InitDefaultListResources()
{
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(KXDefaultLists);
}

QString DefaultListResource(const char* name)
{
    static const bool registered = (InitDefaultListResources(), true);
    (void)registered;
    return QStringLiteral(":/korvex/") + QLatin1String(name);
}
