// A save killed at any moment leaves a catalogue file that loads whole.

#include "SaveKillStress.h"

#include <gtest/gtest.h>

TEST(SaveKill, KilledSavesNeverLeaveADamagedFile)
{
    const TSaveKillCounts counts = RunSaveKillStress(2000, 25, 40, 27);
    EXPECT_EQ(counts.Runs, 25);
    EXPECT_EQ(counts.Damaged, 0);
    // The runs did kill saves half-way, or they would prove nothing.
    EXPECT_GT(counts.StaleTmpFound, 0);
    EXPECT_GT(counts.SavesCompleted, 0);
}
