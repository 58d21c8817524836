// A stand-in for an outside player's windows, for the driver tests: the main window of the
// class "Winamp v1.x" answers Winamp's commands and IPC codes from a small player state; built
// as "aimp3.exe" it also opens the helper window "korvex_to_aimp" of the program's AIMP
// plug-in, which takes item transfers and shows the now-playing file as its window text.
//
// Every message is written to the file KX_PEER_LOG names, one line each, before it is
// answered. Other settings from the environment:
//   KX_PEER_OWN_LIST=0     the helper says AIMP plays a list of its own
//   KX_PEER_NO_HELPER=1    no helper window (AIMP without the plug-in)
//   KX_PEER_DIE_AFTER_CHUNKS=N   the process ends abruptly on the N-th chunk, unanswered
// The peer ends by itself after a minute, so that a failed test leaves nothing running.

#include "platform/MessageEndpoint.h"
#include "platform/MessageTarget.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

constexpr uint32_t WM_CLOSE = 0x0010, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, KXM_AIMPCOMMAND = WM_USER + 1;

struct TPeerState
{
    QStringList List;
    int64_t Index = 0;
    int64_t State = 0; // 0 stopped, 1 playing, 3 paused
    int64_t PositionMs = 0;
    int64_t Volume = 128;
    int64_t Shuffle = 0;
    int64_t Repeat = 0;
    bool OwnList = true;
    int64_t Transfer = 0;
    int Chunks = 0;
    int DieAfterChunks = 0;
    int TransferItems = 0;
};

TPeerState State;
QFile Log;
TMessageEndpoint* Helper = nullptr;

void Write(const QString& line)
{
    Log.write(line.toUtf8() + '\n');
    Log.flush();
}

void ShowNowPlaying()
{
    if (Helper)
        Helper->SetText(State.Index >= 0 && State.Index < State.List.size() ? State.List.at(State.Index) : QString());
}

int64_t Command(int64_t code)
{
    switch (code) {
    case 40045: State.State = 1; break;
    case 40046: State.State = State.State == 1 ? 3 : State.State == 3 ? 1 : 0; break;
    case 40047: State.State = 0; State.PositionMs = 0; break;
    case 40048: State.Index = std::min<int64_t>(State.Index + 1, std::max<qsizetype>(State.List.size() - 1, 0)); break;
    case 40044: State.Index = std::max<int64_t>(State.Index - 1, 0); break;
    case 40148: State.PositionMs += 5000; break;
    case 40144: State.PositionMs = std::max<int64_t>(State.PositionMs - 5000, 0); break;
    default: return 0;
    }
    ShowNowPlaying();
    return 1;
}

int64_t Ipc(int64_t code, int64_t argument)
{
    switch (code) {
    case 101: State.List.clear(); State.Index = 0; ShowNowPlaying(); return 1;
    case 104: return State.State;
    case 105: return argument == 1 ? 180 : State.PositionMs;
    case 106: State.PositionMs = argument; return 0;
    case 120: return State.Index;
    case 121: State.Index = argument; ShowNowPlaying(); return 0;
    case 122:
        if (argument == -666)
            return State.Volume;
        State.Volume = std::clamp<int64_t>(argument, 0, 255);
        return 0;
    case 124: return State.List.size();
    case 125: return State.Index;
    case 250: return State.Shuffle;
    case 251: return State.Repeat;
    case 252: State.Shuffle = argument; return 0;
    case 253: State.Repeat = argument; return 0;
    default: return 0;
    }
}

int32_t Int32At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<int32_t>(bytes.constData() + offset);
}

// Takes the items of a chunk into the list; the line tells whether the chunk was whole.
void TakeChunk(const QByteArray& chunk)
{
    qsizetype offset = 0;
    int items = 0;
    bool whole = false;
    while (offset + 4 <= chunk.size()) {
        const int32_t size = Int32At(chunk, offset);
        offset += 4;
        if (size == 0) {
            whole = offset == chunk.size();
            break;
        }
        if (size < 88 || offset + size > chunk.size())
            break;
        const QByteArray item = chunk.mid(offset, size);
        QStringList texts;
        qsizetype textAt = 88;
        for (int i = 0; i < 6; ++i) {
            const int32_t length = Int32At(item, 40 + 4 * i);
            texts << CopyDataTextOf(item.mid(textAt, length * 2));
            textAt += (length + 2) * 2;
        }
        State.List << texts.at(3);
        Write(QStringLiteral("item size=%1 bitrate=%2 duration=%3 filesize=%4 mark=%5 rate=%6 track=%7 texts=%8")
                  .arg(size).arg(Int32At(item, 8)).arg(Int32At(item, 16)).arg(qFromLittleEndian<qint64>(item.constData() + 20))
                  .arg(Int32At(item, 28)).arg(Int32At(item, 32)).arg(Int32At(item, 36)).arg(texts.join(u'|')));
        offset += size;
        ++items;
    }
    State.TransferItems += items;
    Write(QStringLiteral("chunk items=%1 bytes=%2 whole=%3").arg(items).arg(chunk.size()).arg(whole ? 1 : 0));
}

int64_t PlayerWindow(const TWindowMessage& message)
{
    switch (message.Kind) {
    case TMessageKind::mkCopyData:
        Write(QStringLiteral("player copy %1 %2").arg(message.LParam).arg(QString::fromLatin1(message.Data.toHex())));
        if (message.LParam == 100) {
            QByteArray path = message.Data;
            path.truncate(path.indexOf('\0'));
            State.List << QString::fromLatin1(path);
        }
        return 1;
    default:
        Write(QStringLiteral("player %1 %2 %3 %4")
                  .arg(message.Kind == TMessageKind::mkPost ? QStringLiteral("post") : QStringLiteral("send"))
                  .arg(message.Msg).arg(message.WParam).arg(message.LParam));
        if (message.Msg == WM_COMMAND)
            return Command(message.WParam);
        if (message.Msg == WM_USER)
            return Ipc(message.LParam, message.WParam);
        if (message.Msg == WM_CLOSE)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return 0;
    }
}

int64_t HelperWindow(const TWindowMessage& message)
{
    if (message.Kind == TMessageKind::mkCopyData) {
        ++State.Chunks;
        if (State.DieAfterChunks > 0 && State.Chunks >= State.DieAfterChunks) {
            Write(QStringLiteral("helper dies"));
            ::_exit(3);
        }
        Write(QStringLiteral("helper copy %1 transfer=%2").arg(message.LParam).arg(message.WParam));
        if (message.LParam == 1 && message.WParam == State.Transfer)
            TakeChunk(message.Data);
        return 1;
    }
    Write(QStringLiteral("helper %1 %2 %3 %4")
              .arg(message.Kind == TMessageKind::mkPost ? QStringLiteral("post") : QStringLiteral("send"))
              .arg(message.Msg).arg(message.WParam).arg(message.LParam));
    if (message.Msg == KXM_AIMPCOMMAND) {
        switch (message.LParam) {
        case 2:
            State.Transfer = 7;
            State.TransferItems = 0;
            return State.Transfer;
        case 3: Write(QStringLiteral("transfer ended items=%1").arg(State.TransferItems)); return 0;
        case 4: return State.OwnList ? 1 : 0;
        default: return 0;
        }
    }
    if (message.Msg == WM_COMMAND)
        return Command(message.WParam);
    if (message.Msg == WM_USER)
        return Ipc(message.LParam, message.WParam);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Log.setFileName(qEnvironmentVariable("KX_PEER_LOG", QStringLiteral("/dev/null")));
    if (!Log.open(QIODevice::Append))
        return 2;
    State.OwnList = qEnvironmentVariable("KX_PEER_OWN_LIST") != QStringLiteral("0");
    State.DieAfterChunks = qEnvironmentVariableIntValue("KX_PEER_DIE_AFTER_CHUNKS");

    TMessageEndpoint player(QStringLiteral("Winamp v1.x"), QStringLiteral(PEER_TITLE), PlayerWindow);
    if (!player.Listen())
        return 2;
    std::unique_ptr<TMessageEndpoint> helper;
#ifdef PEER_AIMP
    if (qEnvironmentVariable("KX_PEER_NO_HELPER") != QStringLiteral("1")) {
        helper = std::make_unique<TMessageEndpoint>(QStringLiteral("korvex_to_aimp"), QString(), HelperWindow);
        if (!helper->Listen())
            return 2;
        Helper = helper.get();
    }
#endif
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    Write(QStringLiteral("ready"));
    return app.exec();
}
