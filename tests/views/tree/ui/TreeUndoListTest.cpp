// The tree's undo list of value edits: the guard step, the bound of steps, the redo tail, and
// values going back and forth.
#include "views/tree/ui/TreeUndoList.h"

#include "../TreeTestSupport.h"

#include <gtest/gtest.h>

namespace {

class TreeUndoListTest : public ::testing::Test
{
protected:
    TTreeTestDocument Doc;
    TBaseKXTree Tree;
    TTreeUndoList Undo{Tree};

    TDBFieldID Kino = nullptr;

    void SetUp() override
    {
        for (TDBFieldID id : Doc.Items)
            if (Doc.DB().FieldAsString(fkxArtist, id, true) == "Кино")
                Kino = id;
        Doc.Bind(Tree, Doc.AddPage({Level(fkxArtist)}));
        Tree.RebuildTree();
    }
    // Gives the first record a new artist as an edit of the tree.
    void Edit(const QString& artist)
    {
        const TDBFieldID id = Kino;
        auto values = std::make_unique<TKXDBUndoList>(Doc.DB());
        values->AddCurValueOf(fkxArtist, id);
        Doc.DB().ChangeFieldValue(fkxArtist, id, artist);
        Undo.AddCurStateToUndo(std::move(values));
    }
    QString Artist() { return Doc.DB().FieldAsString(fkxArtist, Kino, true); }
};

TEST_F(TreeUndoListTest, UndoAndRedoPutTheValuesBackAndForth)
{
    Undo.AddCurStateToUndo(nullptr);
    Undo.AddCurStateToUndo(std::make_unique<TKXDBUndoList>(Doc.DB()));
    EXPECT_EQ(Undo.Count(), 0); // nothing to keep
    EXPECT_FALSE(Undo.CanUndo());

    Edit("Кино (ремастер)");
    Edit("Кинo 2");
    EXPECT_EQ(Undo.Count(), 3); // the guard and two edits
    EXPECT_TRUE(Undo.CanUndo());
    EXPECT_FALSE(Undo.CanRedo());
    Undo.DoUndo();
    EXPECT_EQ(Artist(), "Кино (ремастер)");
    Undo.DoUndo();
    EXPECT_EQ(Artist(), "Кино");
    EXPECT_FALSE(Undo.CanUndo()); // the guard is never undone
    Undo.DoRedo();
    EXPECT_EQ(Artist(), "Кино (ремастер)");
    Undo.DoRedo();
    EXPECT_EQ(Artist(), "Кинo 2");
    EXPECT_FALSE(Undo.CanRedo());
}

TEST_F(TreeUndoListTest, ANewEditDropsTheRedoTail)
{
    Edit("А");
    Edit("Б");
    Edit("В");
    Undo.DoUndo();
    Undo.DoUndo();
    EXPECT_EQ(Undo.Cursor, 1);
    Edit("Г");
    EXPECT_EQ(Undo.Count(), 3);
    EXPECT_FALSE(Undo.CanRedo());
    Undo.DoUndo();
    EXPECT_EQ(Artist(), "А");
}

TEST_F(TreeUndoListTest, TheOldestStepGoesBeyondAHundred)
{
    for (int i = 1; i <= TTreeUndoList::MaxSteps; ++i)
        Edit(QStringLiteral("Исполнитель %1").arg(i));
    EXPECT_EQ(Undo.Count(), 101);
    Edit("Последний");
    EXPECT_EQ(Undo.Count(), 101);
    EXPECT_EQ(Undo.Cursor, 100);
    // The first edit moved to position 0: undoing stops after it, it stays done.
    for (int i = 0; i < 200 && Undo.CanUndo(); ++i)
        Undo.DoUndo();
    EXPECT_EQ(Undo.Cursor, 0);
    EXPECT_EQ(Artist(), "Исполнитель 1");
}

} // namespace
