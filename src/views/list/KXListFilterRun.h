#pragma once
// TKXListFilterRun: one filtering pass of a catalogue list worked through in entry order, a
// slice at a time, so that the list shows its first screenful of matches at once and finds
// the rest between the user's keystrokes. The entries tested so far are a prefix of the
// filling; the matches among them are exactly those of the whole pass over that prefix, so
// the rows shown grow at their end until they equal the pass's result.
//
// The run also remembers the selection and focus of the list as entries when it started: the
// list gives them back to rows as the rows arrive, unless the user chose anew meanwhile.
//
// Thread rules: main thread only; a slice spreads its tests over helper threads.

#include "items/KXIDLists.h"
#include "views/list/KXListFilter.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class TKXTaskGroup;

class TKXListFilterRun
{
public:
    // items: the filling, which must stay unchanged while the run is scanned (the caller
    // checks the generation it was made at); shownBefore: one flag per entry (narrowing), or
    // empty to test every entry.
    TKXListFilterRun(std::unique_ptr<TKXListFilterPass> pass, const TDBFieldIDList& items,
                     std::vector<char> shownBefore, uint64_t generation);
    ~TKXListFilterRun();

    // Tests further entries until wanted matches were found in this call, the slice of time
    // is used or every entry was tested (one block at least); gives the entries found,
    // ascending.
    std::vector<int32_t> Scan(size_t wanted, std::chrono::nanoseconds slice);
    // Tests every entry left.
    std::vector<int32_t> ScanAll() { return Scan(SIZE_MAX, std::chrono::hours(24)); }

    bool Finished() const { return FNext >= FItems.size(); }
    // The regular expressions ran out of the pass's time: nothing of the pass may be shown.
    bool Failed() const { return FFailed; }
    size_t Tested() const { return FNext; }
    // The flags of the entries tested so far (one per entry; untested entries are 0).
    const std::vector<char>& Shown() const { return FShown; }
    // The model generation of the filling the run tests.
    uint64_t Generation() const { return FGeneration; }
    // The most entries one block tests at once, and the time of a slice after the first
    // screenful (tests make passes of small lists go slowly).
    static size_t& MaxBlock();
    static std::chrono::nanoseconds& StepSlice();

    // --- the selection to give back ---
    void RememberSelection(const std::vector<int32_t>& selectedEntries, int focusedEntry);
    // The user chose rows himself: the remembered selection is dropped.
    void ForgetSelection();
    bool SelectionRemembered() const { return FKeepSelection; }
    bool WasSelected(int32_t entry) const
    {
        return FKeepSelection && size_t(entry) < FSelected.size() && FSelected[size_t(entry)];
    }
    int FocusedEntry() const { return FKeepSelection ? FFocused : -1; }

private:
    // Tests one block of entries; false once the pass failed.
    bool TestBlock(size_t count, std::vector<int32_t>& found);

    std::unique_ptr<TKXListFilterPass> FPass;
    const TDBFieldIDList& FItems;
    std::vector<char> FShownBefore;
    std::vector<char> FShown;
    size_t FNext = 0;
    double FNsPerEntry = 0; // of the last block
    size_t FLargestBlock = 0;
    std::unique_ptr<TKXTaskGroup> FGroup; // the helpers of the run's slices, started once
    bool FFailed = false;
    uint64_t FGeneration = 0;
    std::vector<char> FSelected;
    int FFocused = -1;
    bool FKeepSelection = false;
};
