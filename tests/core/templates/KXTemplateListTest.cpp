/*
 * Exercises the template list: its negative item IDs, its delete notification, and the three forms
 * it is stored in, which are bullet-joined text, a counted UTF-16 stream block and a text file.
 * Most checks compare lists through Items, which reads them back by index. Since the stored forms
 * separate templates by line ends or bullets, the last test makes sure that text containing these
 * never enters a list.
 */
#include "templates/KXTemplateList.h"

#include "platform/AnsiCodePage.h"
#include "util/KXError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList Items(const TKXFormatStrList& list)
{
    QStringList items;
    for (int i = 0; i < list.Count(); ++i)
        items << list.GetShablon(i);
    return items;
}

TKXFormatStrList ThreeTemplates()
{
    TKXFormatStrList list;
    list.Add(S("%1"));
    list.Add(S(":%2: - :%1"));
    list.Add(S("%3"));
    return list;
}

} // namespace

TEST(TemplateList, IdsCountDownFromMinusOneAndRiseWhenAnEarlierTemplateGoes)
{
    TKXFormatStrList list = ThreeTemplates();
    // An ID is minus the index minus one, so index 2 is -3. With three templates -4 is past the
    // end, and 0 is no ID; both give -1 as the index.
    EXPECT_EQ(TKXFormatStrList::ListIdxToItemID(2), -3);
    EXPECT_EQ(list.ItemIDToListIdx(-3), 2);
    EXPECT_EQ(list.ItemIDToListIdx(-4), -1);
    EXPECT_EQ(list.ItemIDToListIdx(0), -1);
    EXPECT_EQ(list.GetFormatString(-2), S(":%2: - :%1"));

    std::vector<std::pair<int, int>> deleted;
    // The handler receives the ID and index the template had when deletion was asked for, here -1
    // and 0.
    list.OnDeleteItem = [&](TKXFormatStrList* sender, int id, int index) {
        EXPECT_EQ(sender, &list);
        deleted.emplace_back(id, index);
    };
    list.Del(-1);
    EXPECT_EQ(deleted, (std::vector<std::pair<int, int>>{{-1, 0}}));
    EXPECT_EQ(list.GetFormatString(-1), S(":%2: - :%1")); // the former -2
    // Two templates are left, so -3 is now out of range. Del must raise before it notifies, which
    // the unchanged size of deleted confirms.
    EXPECT_THROW(list.Del(-3), EKXError);
    EXPECT_THROW(list.GetFormatString(-3), EKXError);
    EXPECT_EQ(deleted.size(), 1u);

    // Add returns the new index. After both calls the list is ":%2: - :%1", "%3", "%1", "%1",
    // which is why "%3" is found at 1.
    EXPECT_EQ(list.Add(S("%1")), 2); // duplicates are accepted
    EXPECT_EQ(list.Add(S("%1")), 3);
    EXPECT_EQ(list.IndexOf(S("%3")), 1);
    EXPECT_EQ(list.IndexOf(S("abc")), -1);
    EXPECT_EQ(list.Preview(-1), S("Исполнитель - Название композиции"));
}

TEST(TemplateList, JoinedTextEndsEveryTemplateWithABullet)
{
    TKXFormatStrList list;
    list.Add(S("%1"));
    list.Add(S("%2"));
    EXPECT_EQ(list.FormatStrs(), S("%1\u2022%2\u2022"));
    // A bullet ends a template rather than separating two: the doubled bullet gives an empty
    // template, and "tail", which has no bullet after it, is dropped.
    list.SetFormatStrs(S("a\u2022\u2022b\u2022tail"));
    EXPECT_EQ(Items(list), (QStringList{S("a"), S(""), S("b")}));
}

TEST(TemplateList, StreamFormRoundTripsAndDamageKeepsTheList)
{
    TKXFormatStrList empty;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(empty.SaveToStream(buffer));
    // An empty list is still a complete block: the count 2 covers just the two mark bytes.
    EXPECT_EQ(buffer.data(), QByteArray("\x02\x00\x00\x00\xFF\xFE", 6));

    TKXFormatStrList list = ThreeTemplates();
    buffer.buffer().clear();
    // Clearing the bytes does not move the device, which stands at 6 after the first save, so it
    // has to be rewound before the next write.
    buffer.seek(0);
    ASSERT_TRUE(list.SaveToStream(buffer));
    buffer.seek(0);
    TKXFormatStrList read;
    ASSERT_TRUE(read.LoadFromStream(buffer));
    EXPECT_EQ(Items(read), Items(list));

    // lines may end with CR LF, CR or LF
    QBuffer mixed;
    mixed.open(QIODevice::ReadWrite);
    const QString text = S("a\rb\nc\r\nd");
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // The count is in bytes and includes the mark: 8 UTF-16 units make 16 bytes, plus 2 gives 18.
    // CR LF must count as one line end, or an empty template would appear between "c" and "d".
    const int32_t n = int32_t(2 + utf16.size());
    mixed.write(reinterpret_cast<const char*>(&n), 4);
    mixed.write("\xFF\xFE" + utf16);
    mixed.seek(0);
    ASSERT_TRUE(read.LoadFromStream(mixed));
    EXPECT_EQ(Items(read), (QStringList{S("a"), S("b"), S("c"), S("d")}));

    // a count larger than the data: false, and the list stays
    QBuffer cut;
    // The count says 64 bytes but 4 follow. The literal is split because "a" is a hex digit and
    // would otherwise be taken into the \xFE escape.
    cut.setData(QByteArray("\x40\x00\x00\x00\xFF\xFE" "a\0", 8));
    cut.open(QIODevice::ReadOnly);
    EXPECT_FALSE(read.LoadFromStream(cut));
    EXPECT_EQ(read.Count(), 4);
}

TEST(TemplateList, FilesHoldOneTemplateALine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(S("templates.txt"));
    TKXFormatStrList list = ThreeTemplates();
    // A template outside ASCII shows that the file's encoding survives the round trip.
    list.Add(S("Альбом «%3»"));
    ASSERT_TRUE(list.SaveToFile(path));
    TKXFormatStrList read;
    ASSERT_TRUE(read.LoadFromFile(path));
    EXPECT_EQ(Items(read), Items(list));

    // a file without a mark is in the ANSI code page
    QFile ansi(dir.filePath(S("ansi.txt")));
    ASSERT_TRUE(ansi.open(QIODevice::WriteOnly));
    ansi.write(AnsiCodePage::FromUnicode(S("Исполнитель %2\r\n%1")));
    ansi.close();
    ASSERT_TRUE(read.LoadFromFile(ansi.fileName()));
    EXPECT_EQ(Items(read), (QStringList{S("Исполнитель %2"), S("%1")}));

    EXPECT_FALSE(read.LoadFromFile(dir.filePath(S("missing.txt"))));
    // The failed load leaves the two templates of the previous load in place.
    EXPECT_EQ(read.Count(), 2);
    EXPECT_FALSE(list.SaveToFile(dir.filePath(S("no/such/folder.txt"))));
}

TEST(TemplateList, TemplatesThatTheStoredFormsWouldSplitAreRefused)
{
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"%1\r\n%2", "перевод строки"}, {"%1\n", "перевод строки"}, {"\r%3", "перевод строки"},
        {"%1 \u2022 %2", "«•»"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        TKXFormatStrList list = ThreeTemplates();
        try {
            list.Add(S(r.text));
            ADD_FAILURE() << "added";
        } catch (const EKXError& e) {
            EXPECT_TRUE(e.Message().contains(S(r.message))) << e.Message().toStdString();
        }
        EXPECT_THROW(TKXFormatStrList::CheckFormatStr(S(r.text)), EKXError);
        // Nothing was added, so every later ID still names its own template in both forms.
        EXPECT_EQ(Items(list), Items(ThreeTemplates()));
        // Splitting the joined text again must give the same templates; an accepted bullet would
        // add an item and shift each ID after it.
        TKXFormatStrList joined;
        joined.SetFormatStrs(list.FormatStrs());
        EXPECT_EQ(Items(joined), Items(list));
    }
    // The middle dot is a different character from the bullet, and a tab is no line end, so both
    // are allowed.
    EXPECT_NO_THROW(TKXFormatStrList::CheckFormatStr(S("%1 — «%3» · %2\t")));
}
