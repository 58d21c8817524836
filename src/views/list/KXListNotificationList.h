#pragma once
// The one notification list of the catalogue lists: a bridge of the catalogue broadcast whose
// typed signals every live list connects to when it is made (and leaves when it goes). Its
// place among the catalogue's notification lists is taken when it starts: the main window
// starts it at the point of its start-up that fixes the order; otherwise the first list that
// is made starts it. The application object owns it.
//
// Thread rules: main thread only.

class TKXNotificationBridge;

class TKXListNotificationList
{
public:
    static void Start();
    static TKXNotificationBridge& Bridge(); // starts the list when it has not started
};
