#pragma once
// A notification list of the main window that hears a catalogue's changes before every
// catalogue list does: made after the lists' own notification list, so it is called first.
// The page tabs need that for deleted play lists, whose lists forget the play list they showed
// when they hear of it.
//
// Thread rules: created and destroyed on the main thread; called on the thread that notifies.

#include "catalogue/KXNotifications.h"

#include <functional>

class TKXEarlyNotifications : public TKXDBControlsNotificator
{
public:
    using THandler = std::function<void(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)>;

    explicit TKXEarlyNotifications(THandler handler);

    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    THandler FHandler;
};
