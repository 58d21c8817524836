#pragma once
// TAbstractListFillHistory: how a back-and-forward history of fillings attaches to a catalogue
// list. The list tells its history before every filling where the new content comes from (the
// tree that fills it, or nil); the history saves the list's state and later restores it.
//
// Thread rules: main thread only.

#include <QObject>

class TKXList;

class TAbstractListFillHistory : public QObject
{
    Q_OBJECT
public:
    explicit TAbstractListFillHistory(QObject* owner = nullptr) : QObject(owner) {}

    TKXList* List() const { return FList; }
    virtual bool CanGoNext() const = 0;
    virtual bool CanGoPrev() const = 0;
    virtual int MaxHistoryCount() const = 0;
    virtual void SetMaxHistoryCount(int value) = 0;
    virtual void AttachList(TKXList* list) { FList = list; }
    virtual void BeforeFill(QObject* fromTree) = 0;
    virtual void Reset() { Clear(); }
    virtual void GoNext() = 0;
    virtual void GoPrev() = 0;
    virtual void Clear() = 0;
    virtual bool Empty() const = 0;

protected:
    TKXList* FList = nullptr;
};
