/*
 * Keeps the drivers in key order by inserting each at its place, and finds them by a linear
 * search. A later Add can shift indexes, while the driver objects stay where they are.
 */
#include "players/PlayersList.h"

#include <algorithm>

bool TPlayersList::Add(std::unique_ptr<TCustomPlayer> driver)
{
    if (!driver || IndexOf(driver->KeyName()) >= 0)
        return false;
    // Read before the move empties driver. With "winamp" in the list, "LibZPlay" goes in front of
    // it.
    const QString key = driver->KeyName();
    const auto place = std::find_if(FDrivers.begin(), FDrivers.end(), [&key](const auto& other) {
        return QString::compare(other->KeyName(), key, Qt::CaseInsensitive) > 0;
    });
    FDrivers.insert(place, std::move(driver));
    return true;
}

int TPlayersList::IndexOf(const QString& keyName) const
{
    for (size_t i = 0; i < FDrivers.size(); ++i) {
        if (QString::compare(FDrivers[i]->KeyName(), keyName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

TCustomPlayer* TPlayersList::Find(const QString& keyName) const
{
    const int index = IndexOf(keyName);
    // GetItem would throw for -1.
    return index < 0 ? nullptr : GetItem(index);
}

void TPlayersList::Clear()
{
    FDrivers.clear();
}

TPlayersList& PlayersList()
{
    static TPlayersList list;
    return list;
}
