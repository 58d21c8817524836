// A WMA tag write stopped at any point leaves the old file or the new one, never a mix, and
// the audio after the header is byte for byte what it was. Each case runs once to learn the
// new file, then again in a child process stopped before its first, second, ... change to disk.
#include "AsfTestFiles.h"
#include "StoppedWrite.h"
#include "TagWMA.h"

#include <functional>
#include <gtest/gtest.h>

using namespace AsfTest;

namespace {

using TTagChange = std::function<void(TTagWMA&)>;

bool Write(const QByteArray& Name, const TTagChange& Change, bool Remove)
{
    TTagWMA tag(true);
    if (!tag.ReadFromFile(Name))
        return false;
    if (Remove)
        return tag.RemoveTag(Name);
    Change(tag);
    return tag.SaveTag(Name);
}

} // namespace

TEST(WMAInterruptedWrite, EveryStopLeavesTheOldOrTheNewFile)
{
    const QByteArray header = Header({FileProperties(30000000, 0, 64000), StreamProperties(2, 44100),
                                      ContentDescription({"Old title", "Old artist"}),
                                      ExtendedDescription({Text("WM/AlbumTitle", QString(300, 'a'))})});
    const struct {
        const char* What;
        TTagChange Change;
        bool Remove;
    } cases[] = {
        {"shrunk in place", [](TTagWMA& t) { t.SetField(tfAlbum, "short"); }, false},
        {"grown through a copy", [](TTagWMA& t) { t.SetField(tfLyrics, QByteArray(5000, 'l')); }, false},
        {"removed", nullptr, true},
    };
    TTestFolder folder;
    const QByteArray old = header + Audio();
    for (const auto& c : cases) {
        const QByteArray newFile = ExpectEveryStopLeavesOldOrNew(
            folder, QStringLiteral("stopped.wma"), old,
            [&](const QByteArray& Name) { return Write(Name, c.Change, c.Remove); }, c.What, 20);
        EXPECT_TRUE(newFile.endsWith(Audio())) << c.What;
    }
}
