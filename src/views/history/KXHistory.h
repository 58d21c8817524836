#pragma once
// THistory: a bounded back-and-forward history with a current position, as the catalogue
// lists keep their undo steps and the list fillings keep back and forward. Adding at the
// current position drops everything after it (the redo tail); past MaxCount the oldest entry
// goes. The queue is never empty: it always holds an initial element, whose data is a fresh
// record. Count is the number of elements added after the initial one.
//
// The queue owns its records: each record type gives, through THistoryDataOps, how a fresh
// one is made and how one is copied (a deep copy where the record owns lists). Elements keep
// their address while they are in the queue, so a caller may hold one and make it current
// again later. Main thread only.

#include <functional>
#include <list>
#include <memory>

template <typename TData>
struct THistoryDataOps
{
    static std::unique_ptr<TData> New() { return std::make_unique<TData>(); }
    static std::unique_ptr<TData> Copy(const TData* source)
    {
        return source ? std::make_unique<TData>(*source) : nullptr;
    }
};

template <typename TData>
class THistory
{
public:
    using TOps = THistoryDataOps<TData>;

    struct TDecElement
    {
        std::unique_ptr<TData> Data;
    };
    using TDec = const TDecElement*;

    THistory() { InitQueue(); }
    virtual ~THistory() = default;
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    int MaxCount = 0; // the bound on Count; set by the owner before use
    std::function<void(THistory* sender)> OnChange;

    int Count() const { return FCount; }
    bool IsClear() const { return FCount == 0; }

    TDec Current() const { return &*FKur; }
    // An element of another queue is ignored and changes nothing.
    void SetCurrent(TDec element)
    {
        for (auto it = FDec.begin(); it != FDec.end(); ++it)
            if (&*it == element) {
                FKur = it;
                RaiseOnChange();
                return;
            }
    }
    // The record of the current element; writing replaces it, and the queue owns the new one.
    TData* CurItem() const { return FKur->Data.get(); }
    void SetCurItem(std::unique_ptr<TData> data) { FKur->Data = std::move(data); }
    // The record of any element of this queue.
    static TData* DataOf(TDec element) { return element ? element->Data.get() : nullptr; }

    bool CanGoNext() const { return std::next(FKur) != FDec.end(); }
    bool CanGoPrev() const { return FKur != FDec.begin(); }
    // Moves towards the newest (Next) or the oldest (Prev) element; OnChange runs either way.
    bool GoNext()
    {
        const bool moved = CanGoNext();
        if (moved)
            ++FKur;
        RaiseOnChange();
        return moved;
    }
    bool GoPrev()
    {
        const bool moved = CanGoPrev();
        if (moved)
            --FKur;
        RaiseOnChange();
        return moved;
    }
    void GoEnd()
    {
        FKur = std::prev(FDec.end());
        RaiseOnChange();
    }

    // Drops the redo tail, appends a fresh record after the current element, makes it current
    // and returns it (owned by the queue).
    TData* Add() { return AddData(TOps::New()); }
    TData* AddData(std::unique_ptr<TData> data)
    {
        KillAllFirst();
        FDec.push_back(TDecElement{std::move(data)});
        FKur = std::prev(FDec.end());
        ++FCount;
        if (FCount > MaxCount)
            DelFirst();
        RaiseOnChange();
        return CurItem();
    }

    // Drops every element after the current one.
    void KillAllFirst()
    {
        const auto remembered = FKur;
        GoEnd();
        while (std::prev(FDec.end()) != remembered) {
            FDec.pop_back();
            --FCount;
        }
        FKur = remembered;
    }

    // Drops the oldest element unless it is the last one.
    void DelFirst()
    {
        if (FDec.size() < 2)
            return;
        if (FKur == FDec.begin())
            ++FKur;
        FDec.pop_front();
        --FCount;
    }

    void Clear()
    {
        FDec.clear();
        InitQueue();
        RaiseOnChange();
    }

    // A copy of the source queue (nullptr: just Clear), with its bound, its records copied and
    // its current element at the same position.
    void Assign(const THistory* source)
    {
        FDec.clear();
        InitQueue();
        if (source) {
            MaxCount = source->MaxCount;
            auto from = source->FDec.begin();
            FDec.front().Data = TOps::Copy(from->Data.get());
            for (++from; from != source->FDec.end(); ++from) {
                FDec.push_back(TDecElement{TOps::Copy(from->Data.get())});
                ++FCount;
                if (from == source->FKur)
                    FKur = std::prev(FDec.end());
            }
        }
        RaiseOnChange();
    }

protected:
    virtual void RaiseOnChange()
    {
        if (OnChange)
            OnChange(this);
    }

private:
    void InitQueue()
    {
        FDec.push_back(TDecElement{TOps::New()});
        FKur = FDec.begin();
        FCount = 0;
    }

    std::list<TDecElement> FDec; // from the oldest element (front) to the newest (back)
    typename std::list<TDecElement>::iterator FKur;
    int FCount = 0;
};
