/*
 * Broadcasts catalogue notifications to recording listeners and checks who hears them, in which
 * order, and when the catalogue counts as changed. A TNamedList appends its name to the shared
 * vector Heard, so a test empties that vector first and then compares the whole sequence.
 * Listeners take part from construction until destruction, which makes the order of the local
 * declarations the real input of these tests.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXCatalogueOwnLists.h"
#include "catalogue/KXDBIDLists.h"
#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXNotifications.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Heard;

class TNamedList : public TKXDBControlsNotificator
{
public:
    TNamedList(std::string name, bool raises = false, TKXListPlace place = kxlpView)
        : TKXDBControlsNotificator(place), Name(std::move(name)), Raises(raises)
    {
    }
    void KXDB_Notify(TKXDataBase*, uint32_t, void*, void*) override
    {
        // The name is recorded before the hook and before the throw, so a listener that fails
        // still shows up in Heard.
        Heard.push_back(Name);
        if (OnHear)
            OnHear();
        if (Raises)
            throw std::runtime_error("listener failed");
    }
    std::string Name;
    bool Raises;
    std::function<void()> OnHear;
};

} // namespace

TEST(KXNotifications, LastRegisteredHearsFirstAndCatalogueOwnListsHearLast)
{
    Heard.clear();
    TNamedList idLists("idlists", false, kxlpCatalogueOwn);
    TNamedList undo("undo", false, kxlpCatalogueOwn);
    TNamedList player("player");
    TNamedList list("list");
    TKXDataBase db;
    // The four lists were built as idlists, undo, player, list. The broadcast runs backwards
    // through the views first and then backwards through the catalogue's own lists.
    db.Notify(kxnLoaded);
    EXPECT_EQ(Heard, (std::vector<std::string>{"list", "player", "undo", "idlists"}));
}

TEST(KXNotifications, ARaisingListStopsNothing)
{
    Heard.clear();
    TNamedList first("first");
    TNamedList bad("bad", true);
    TNamedList last("last");
    TKXDataBase db;
    EXPECT_NO_THROW(db.Notify(kxnSaved));
    EXPECT_EQ(Heard, (std::vector<std::string>{"last", "bad", "first"}));
}

TEST(KXNotifications, ListsJoiningOrLeavingDuringABroadcast)
{
    Heard.clear();
    TKXDataBase db;
    TNamedList first("first");
    auto second = std::make_unique<TNamedList>("second");
    std::unique_ptr<TNamedList> late;
    TNamedList third("third");
    // Runs inside the broadcast: "third" was built last and so hears first, while "second" still
    // waits for its turn.
    third.OnHear = [&] {
        second.reset();                                    // leaves before it is called
        late = std::make_unique<TNamedList>("late");       // joins: not called this time
    };
    db.Notify(kxnLoaded);
    EXPECT_EQ(Heard, (std::vector<std::string>{"third", "first"}));
    // With the hook still set, the next broadcast would build yet another "late" while it runs.
    third.OnHear = nullptr;
    Heard.clear();
    db.Notify(kxnLoaded);
    EXPECT_EQ(Heard, (std::vector<std::string>{"late", "third", "first"}));
}

TEST(KXNotifications, DataIsChangedFollowsTheReasons)
{
    TKXDataBase db;
    EXPECT_FALSE(db.DataIsChanged());
    struct Step { uint32_t reason; void* data2; bool changed; };
    int dummy = 0;
    // The steps share one catalogue, so each expected value builds on the step before. After
    // kxnSaved the flag is false, kxnTreePagesReplaced with a non-null data2 leaves it false, and
    // the same reason with null turns it true.
    const Step steps[] = {
        {kxnItemsAppended, nullptr, true}, {kxnSaved, nullptr, false},
        {kxnTreePagesReplaced, &dummy, false}, {kxnTreePagesReplaced, nullptr, true},
        {kxnLoaded, nullptr, false}, {kxnFiltersEdited, nullptr, true},
        {kxnSaved, nullptr, false}, {kxnPlayListsAdded, &dummy, false}, // another collection
        {kxnDragStarted, nullptr, false}, {kxnFieldsChanged, nullptr, true},
    };
    for (const Step& s : steps) {
        db.Notify(s.reason, nullptr, s.data2);
        EXPECT_EQ(db.DataIsChanged(), s.changed) << s.reason;
    }
}

TEST(KXNotifications, UndoListsHearAChangeBeforeIDListsAndBothAfterTheViews)
{
    Heard.clear();
    TNamedList view("view");
    TKXDataBase db;
    TKXMultiQueryParam query;
    const TDBFieldID a = db.AddFile(QStringLiteral("C:\\a.mp3"), query);
    TKXDBUndoList undo(db);
    undo.Add(fkxTitle, QStringLiteral("Было"), a);
    TDBIDList ids(&db, idumDelete, {a});
    int undoEntriesSeen = -1;
    bool viewHeardFirst = false;
    // Samples the state in the middle of db.Clear(), the one moment at which the order between
    // undo lists and ID lists can be seen.
    ids.OnBeforeChange = [&](TCustomDBIDList*) {
        undoEntriesSeen = undo.Count();
        viewHeardFirst = Heard == std::vector<std::string>{"view"};
    };
    // Names heard during the setup must go, because the hook compares Heard with exactly one
    // entry.
    Heard.clear();
    db.Clear();
    EXPECT_TRUE(viewHeardFirst);
    EXPECT_EQ(undoEntriesSeen, 0); // the undo lists were cleared before the ID lists heard of it
    EXPECT_EQ(ids.Count(), 0);
    // Both are the first lists registered, whichever was asked for first.
    EXPECT_EQ(&CatalogueOwnLists().IDLists, &TIDListNotificationList::Instance());
    EXPECT_EQ(&CatalogueOwnLists().UndoLists, &TUndoNotificationList::Instance());
}
