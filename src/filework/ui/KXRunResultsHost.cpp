/*
 * Holds the installed host in one unowned pointer; installing another hands back the previous one.
 */
#include "filework/ui/KXRunResultsHost.h"

namespace {
IKXRunResultsHost* Host = nullptr;
}

IKXRunResultsHost* RunResultsHost()
{
    return Host;
}

IKXRunResultsHost* SetRunResultsHost(IKXRunResultsHost* host)
{
    IKXRunResultsHost* previous = Host;
    Host = host;
    return previous;
}
