#pragma once
// The drivers of the run: one object of each available driver, registered by the program's
// start in an explicit order (before any window) and kept, sorted by key without regard to
// case, until the program ends. The list owns them; TKXPlayer binds one at a time.
//
// Thread rules: filled and read on the main thread; the objects are shared as Player.h says.

#include "players/Player.h"

#include <memory>
#include <vector>

class TPlayersList
{
public:
    // Adds a driver under its KeyName; a second driver with the same key replaces nothing and
    // is dropped (false).
    bool Add(std::unique_ptr<TCustomPlayer> driver);
    int Count() const { return int(FDrivers.size()); }
    TCustomPlayer* GetItem(int index) const { return FDrivers.at(size_t(index)).get(); }
    QString KeyAt(int index) const { return GetItem(index)->KeyName(); }
    int IndexOf(const QString& keyName) const; // without case; -1 when absent
    TCustomPlayer* Find(const QString& keyName) const;
    void Clear();

private:
    std::vector<std::unique_ptr<TCustomPlayer>> FDrivers;
};

TPlayersList& PlayersList();

// The key of the built-in player's driver.
inline QString BuiltInPlayerKey() { return QStringLiteral("LibZPlay"); }
inline bool IsBuiltInPlayer(const TCustomPlayer* driver)
{
    return driver && driver->KeyName() == BuiltInPlayerKey();
}
