/*
 * Tests window-style messages between processes over local sockets, together with the named mutex
 * and the private runtime folder. An endpoint listens under a class name and an optional title, a
 * sender looks it up as a target, and the handler runs while the receiving thread processes its
 * events. For that reason senders run on a second thread in most exchanges, and one test leaves
 * the loop idle on purpose to reach the time-out. The remaining tests cover stale sockets, text
 * decoding and malformed frames.
 */
#include "platform/MessageEndpoint.h"
#include "platform/MessageEndpointName.h"
#include "platform/MessageTarget.h"
#include "platform/NamedMutex.h"
#include "platform/UserRuntimeFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs a sender on another thread while this thread serves the endpoints, as a receiving
// window's thread would.
template <typename F> auto SendAside(F sender)
{
    // The launch policy matters: a deferred task would not start by itself, and the loop below
    // would wait for ever.
    auto result = std::async(std::launch::async, sender);
    // The zero wait just polls, so this thread keeps serving events until the sender has finished;
    // blocking here would leave the sender without an answer.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

// Records messages for the handler it hands out. The handler keeps a pointer to this object, so
// the object must outlive the endpoint; the tests declare it first for that reason.
struct Received
{
    std::vector<TWindowMessage> Messages;
    TMessageEndpoint::THandler Handler(int64_t answer)
    {
        return [this, answer](const TWindowMessage& message) {
            Messages.push_back(message);
            // Adding WParam ties each answer to its own message, so an answer that belongs to
            // another request would be noticed.
            return answer + message.WParam;
        };
    }
};

} // namespace

TEST(MessageEndpointTest, SendPostAndCopyDataReachTheHandlerOfTheNamedEndpoint)
{
    Received received;
    TMessageEndpoint endpoint(QStringLiteral("TKXTestWindow"), QStringLiteral("Окно проверки"), received.Handler(100));
    ASSERT_TRUE(endpoint.Listen()) << endpoint.Error().toStdString();

    const QString path = QStringLiteral("C:\\Музыка\\Коллекция.dkb");
    const auto [sent, copied, posted] = SendAside([&] {
        const TMessageTarget byClass = FindMessageTarget(QStringLiteral("TKXTestWindow"));
        const TMessageTarget byTitle = FindMessageTarget(QStringLiteral("TKXTestWindow"), QStringLiteral("Окно проверки"));
        EXPECT_EQ(byClass.SocketPath, byTitle.SocketPath);
        EXPECT_FALSE(FindMessageTarget(QStringLiteral("TKXTestWindow"), QStringLiteral("другое")).IsValid());
        // The handler's base is 100 and WParam is 5, so the expected answer is 105; the copy-data
        // call below passes 1 and gets 101.
        const auto sentAnswer = SendMessageTimeout(byClass, WM_USER + 700, 5, 6, 2000);
        const auto copiedAnswer = SendCopyData(byClass, 1, 2, CopyDataText(path), 2000);
        return std::tuple(sentAnswer, copiedAnswer, PostWindowMessage(byClass, WM_USER + 1, 7, 0));
    });
    EXPECT_EQ(sent, std::optional<int64_t>(105));
    EXPECT_EQ(copied, std::optional<int64_t>(101));
    EXPECT_TRUE(posted);
    // A post returns without waiting for the handler, so its message may still be on the way. The
    // number of rounds is limited so that a lost message fails the size check instead of hanging.
    for (int round = 0; round < 50 && received.Messages.size() < 3; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    ASSERT_EQ(received.Messages.size(), 3u);
    EXPECT_EQ(received.Messages[0].Msg, WM_USER + 700);
    EXPECT_EQ(received.Messages[0].LParam, 6);
    EXPECT_EQ(received.Messages[1].Kind, TMessageKind::mkCopyData);
    EXPECT_EQ(received.Messages[1].Msg, WM_COPYDATA);
    EXPECT_EQ(received.Messages[1].LParam, 2);
    // The text travels as UTF-16 with a closing NUL, two bytes for each unit.
    EXPECT_EQ(received.Messages[1].Data.size(), (path.size() + 1) * 2);
    EXPECT_EQ(CopyDataTextOf(received.Messages[1].Data), path);
    EXPECT_EQ(received.Messages[2].Kind, TMessageKind::mkPost);
}

TEST(MessageEndpointTest, TheProgramFileOfAnEndpointsProcessIsFound)
{
    TMessageEndpoint endpoint(QStringLiteral("TKXOwnProgram"), QString(), {});
    ASSERT_TRUE(endpoint.Listen());
    // The endpoint lives in this very process, so the program found must be the test's own
    // executable.
    EXPECT_EQ(MessageTargetProgramFile(FindMessageTarget(QStringLiteral("TKXOwnProgram"))),
              QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_TRUE(MessageTargetProgramFile({}).isEmpty());
}

TEST(MessageEndpointTest, AWindowsTextIsReadWithinTheRoomGivenAndTheOwnerIsTold)
{
    TMessageEndpoint endpoint(QStringLiteral("TKXTextWindow"), QString(), [](const TWindowMessage&) { return int64_t(9); });
    ASSERT_TRUE(endpoint.Listen());
    endpoint.SetText(QStringLiteral("C:\\Музыка\\東京.mp3"));
    const auto [whole, cut, none, user] = SendAside([] {
        const TMessageTarget target = FindMessageTarget(QStringLiteral("TKXTextWindow"));
        // The room given includes the closing NUL, so 4 leaves three characters. The empty target
        // yields no value rather than an empty text.
        return std::tuple(GetWindowText(target, 1024, 2000), GetWindowText(target, 4, 2000),
                          GetWindowText(TMessageTarget{}, 1024, 2000), MessageTargetUser(target));
    });
    EXPECT_EQ(whole, std::optional<QString>(QStringLiteral("C:\\Музыка\\東京.mp3")));
    EXPECT_EQ(cut, std::optional<QString>(QStringLiteral("C:\\"))); // three characters and the NUL
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(user, std::optional<uid_t>(::geteuid()));
}

TEST(MessageEndpointTest, APeerOfAnotherUserIsRefusedUnanswered)
{
    Received received;
    TMessageEndpoint endpoint(QStringLiteral("TKXGuarded"), QString(), received.Handler(1));
    ASSERT_TRUE(endpoint.Listen());
    endpoint.SetAcceptedUser(::geteuid() + 1); // this process now stands for a stranger

    const auto answer = SendAside([] {
        return SendCopyData(FindMessageTarget(QStringLiteral("TKXGuarded")), 1, 0, CopyDataText(QStringLiteral("x")), 1000);
    });
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(received.Messages.empty());
    // A lower bound, because the lookup itself may connect and be refused before the message is
    // sent.
    EXPECT_GE(endpoint.RefusedPeers(), 1);
}

TEST(MessageEndpointTest, AReceiverThatDoesNotServeItsLoopRunsTheSenderIntoTheTimeOut)
{
    TMessageEndpoint endpoint(QStringLiteral("TKXHung"), QString(), [](const TWindowMessage&) { return int64_t(1); });
    ASSERT_TRUE(endpoint.Listen());
    // The lookup succeeds although no events are processed, so the failure that follows comes from
    // the missing answer and not from a missing target.
    const TMessageTarget target = FindMessageTarget(QStringLiteral("TKXHung"));
    ASSERT_TRUE(target.IsValid());
    auto answer = std::async(std::launch::async, [&] { return SendMessageTimeout(target, WM_USER, 0, 0, 300); });
    EXPECT_FALSE(answer.get().has_value()); // this thread never ran its event loop meanwhile
}

TEST(MessageEndpointTest, OneLiveEndpointPerNameAndLeftOverSocketsAreReplaced)
{
    TMessageEndpoint first(QStringLiteral("TKXSingle"), QStringLiteral("t"), {});
    ASSERT_TRUE(first.Listen());
    TMessageEndpoint second(QStringLiteral("TKXSingle"), QStringLiteral("t"), {});
    // The first endpoint is still listening, so its socket must not be taken over as a leftover.
    EXPECT_FALSE(second.Listen());

    // A socket file whose process ended: bound, then closed without removing the file.
    const QString path = MessageEndpointPath(QStringLiteral("TKXStale"), QString());
    // Binding creates the socket file and closing the descriptor doesn't remove it, which is the
    // state a process leaves when it ends without tidying up.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
    // The file exists but nobody listens behind it, so finding a target takes more than finding
    // the file.
    EXPECT_FALSE(FindMessageTarget(QStringLiteral("TKXStale")).IsValid());
    TMessageEndpoint revived(QStringLiteral("TKXStale"), QString(), {});
    EXPECT_TRUE(revived.Listen()) << revived.Error().toStdString();
}

TEST(MessageEndpointTest, TheRuntimeFolderIsPrivateToTheUser)
{
    const QString folder = UserRuntimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder now has mode 0755 and must be refused with a reason. It outlives this test, so
    // its mode is set back to 0700 at the end.
    QString error;
    EXPECT_TRUE(UserRuntimeFolder(error).isEmpty()); // open to others: not used
    EXPECT_FALSE(error.isEmpty());
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

TEST(MessageEndpointTest, CopyDataTextStopsAtTheFirstNulAndAtTheEndOfTheBytes)
{
    // The explicit lengths are needed because the bytes contain NULs, at which a plain literal
    // would be cut short. In the first case the B after the NUL is ignored.
    const struct { QByteArray Bytes; QString Text; } cases[] = {
        {QByteArray("\x41\x00\x00\x00\x42\x00", 6), QStringLiteral("A")},
        {QByteArray("\x41\x00\x42\x00", 4), QStringLiteral("AB")},  // no NUL at all
        {QByteArray("\x41\x00\x42", 3), QStringLiteral("A")},       // a half character
        {QByteArray(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyDataTextOf(c.Bytes), c.Text);
    EXPECT_EQ(CopyDataTextOf(CopyDataText(QString(200, QChar(u'Ж')))), QString(200, QChar(u'Ж')));
}

TEST(MessageEndpointTest, AFrameAnnouncingTooMuchDataIsBadBeforeAnythingArrives)
{
    QByteArray frame = EncodeWindowMessage({TMessageKind::mkCopyData, WM_COPYDATA, 1, 0, QByteArray(4, 'x')});
    // These four bytes announce the data length. Read low byte first they give 0x7FFFFFFF, or
    // 2147483647 bytes, instead of the real 4.
    frame[21] = char(0xFF);
    frame[22] = char(0xFF);
    frame[23] = char(0xFF);
    frame[24] = char(0x7F);
    // With just the header left, the decoder has to judge by the announced length and can't wait
    // for data.
    frame.truncate(MessageHeaderSize);
    bool bad = false;
    EXPECT_FALSE(DecodeWindowMessage(frame, bad).has_value());
    // An incomplete frame also lacks a message, so this flag is what tells the reader to give up
    // instead of waiting for more bytes.
    EXPECT_TRUE(bad);
}

TEST(NamedMutexTest, OnlyTheFirstHolderOwnsTheNameUntilItLetsGo)
{
    // Held by pointer so that the name can be released halfway through the test while the second
    // object is still alive.
    auto first = std::make_unique<TNamedMutex>(QStringLiteral("korvex_test_mutex"));
    TNamedMutex second(QStringLiteral("korvex_test_mutex"));
    EXPECT_TRUE(first->Owned());
    EXPECT_FALSE(second.Owned());
    EXPECT_TRUE(second.Error().isEmpty()); // taken is no error
    first.reset();
    // A new object gets the name once the first is gone, even though the second, which failed to
    // get it, still exists.
    EXPECT_TRUE(TNamedMutex(QStringLiteral("korvex_test_mutex")).Owned());
}
