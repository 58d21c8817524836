#pragma once
// TKXDBEar: a listener that a form places beside its controls to hear the catalogue
// notifications of one document. Every live ear is in one notification list, which passes each
// broadcast to the ears from the first created to the last and swallows an ear's exception. An
// ear passes a notification on to OnNotify only when it has a document and the notifying
// catalogue is that document's.
//
// Thread rules: main thread only.

#include <cstdint>
#include <functional>

class TCustomKXDocument;
class TKXDataBase;

class TKXDBEar
{
public:
    using TOnDBNotify = std::function<void(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)>;

    TKXDBEar();
    virtual ~TKXDBEar();
    TKXDBEar(const TKXDBEar&) = delete;
    TKXDBEar& operator=(const TKXDBEar&) = delete;

    TCustomKXDocument* DataSet = nullptr;
    TOnDBNotify OnNotify;

    // The notification entry.
    virtual void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);
};
