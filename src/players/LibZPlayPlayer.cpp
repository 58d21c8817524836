/*
 * Puts KXBuiltInPlayer behind the driver interface. An action number comes in through ExecAction,
 * is carried to the thread of FHandle if the caller is elsewhere, and RunAction turns it into a
 * call on the core between BeginAction and EndAction. The constructor gives the core its outside
 * world as four callbacks: making the sound engine, turning a catalogue ID into a path, resolving
 * a cue part, and posting a call for later. Text answers are pointers kept by the base class, so
 * they last until the next text action.
 */
#include "players/LibZPlayPlayer.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXCueCache.h"
#include "players/KXMainThreadCall.h"

#include <QCoreApplication>
#include <QThread>

// Null until start-up code assigns it; the constructor does not set it.
TLibZPlayPlayer* LibZPlayDriver = nullptr;

namespace {

const QString CommentHtml = QStringLiteral(
    "<b>libZPlay</b> — Это мультимедиа библиотека для поспроизведения mp3, mp2, mp1, ogg, flac, "
    "ac3, aac, oga, wav и pcm файлов а также потокового аудио.<br>Распространяется под лицензией "
    "<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">GNU GPL</a><br>"
    "<a href=\"https://ffmpeg.org\">ffmpeg.org</a><br>"
    "<p align=left><a href=\"showconfig\"><img src=\"im2\\63\" align=\"absmiddle\" border=0>"
    "&nbsp;Задать устройство воспроизведения</a></p>");

} // namespace

TLibZPlayPlayer::TLibZPlayPlayer(QObject* owner)
    : FHandle(std::make_unique<QObject>()), FComment(CommentHtml)
{
    // ExecAction compares the caller's thread with this object's thread. With no application
    // object, the handle stays on the constructing thread, which then counts as the home thread.
    if (QCoreApplication::instance())
        FHandle->moveToThread(QCoreApplication::instance()->thread());
    // The posting callback holds a QPointer, not a raw pointer: it turns null when the handle
    // dies, and the call is then dropped.
    QPointer<QObject> handle = FHandle.get();
    FCore = std::make_unique<KXBuiltInPlayer>(
        [] { return std::make_unique<KXAudioPlayer>(); },
        [](TKXDataBase* dataBase, TDBFieldID id) {
            return dataBase ? dataBase->AbsPath(id) : QString();
        },
        [](const QString& path, double& start, double& end, QString& source) {
            return ResolveCuePart(path, start, end, source);
        },
        [handle](std::function<void()> call) {
            // Queued even when posted from the handle's own thread, so the call runs from the
            // event loop and not inside the core method that posted it.
            if (handle)
                QMetaObject::invokeMethod(handle.data(), std::move(call), Qt::QueuedConnection);
        });
    // Comes last, when the callbacks the core may need are in place.
    FCore->LoadSettings();
}

TLibZPlayPlayer::~TLibZPlayPlayer()
{
    // FHandle is still alive at this point, so the core can post while it shuts down; Qt discards
    // what is still queued for the handle when that is destroyed afterwards.
    FCore.reset(); // writes the settings when the engine runs
}

intptr_t TLibZPlayPlayer::ExecAction(TPlayerAction action, intptr_t data)
{
    // The home thread must take this direct path: waiting for itself to run a queued call would
    // never end.
    if (QThread::currentThread() == FHandle->thread())
        return RunAction(action, data);
    // A caller that is given up on (the watch thread of a player being destroyed) gets 0.
    intptr_t result = 0;
    CallOnThreadOf(FHandle.get(), [&] { result = RunAction(action, data); });
    return result;
}

// Home thread only. The result starts at 0 and stays 0 when the core call throws a std::exception
// before its value is assigned.
intptr_t TLibZPlayPlayer::RunAction(TPlayerAction action, intptr_t data)
{
    KXBuiltInPlayer& core = *FCore;
    // SetInUse in the base class just stores the flag, so the core learns of a change here, at the
    // next action.
    FCore->SetInUse(InUse());
    core.BeginAction();
    intptr_t result = 0;
    try {
        switch (action) {
        case paPlay: result = core.Play(); break;
        case paStop: result = core.Stop(); break;
        case paPause: result = core.Pause(); break;
        case paGetPosition: result = core.GetPosition(); break;
        case paSetPosition: result = core.SetPosition(int32_t(data)); break;
        case paGetNowPlayningTotalTime: result = core.TotalTime(); break;
        case paGetPlayState: result = core.RawPlayState(); break;
        case paGoNext: result = core.GoNext(); break;
        case paGoPrev: result = core.GoPrev(); break;
        // Milliseconds relative to the current position: from 12000, forward asks for 17000 and
        // the rewind below asks for 7000.
        case paSeecForward: result = core.SeekBy(5000); break;
        case paSeecRewird: result = core.SeekBy(-5000); break;
        case paGetPlayListItemsCount: result = core.Count(); break;
        case paGetNowPlayningIndex: result = core.NowPlayning(); break;
        case paSetNowPlayningIndex: result = core.SetNowPlayningIndex(int32_t(data)); break;
        case paWritePlayList: result = 1; break;
        case paClearPlayList: result = core.ClearPlayList(); break;
        case paGetShuffle: result = core.Shuffle() ? 1 : 0; break;
        // Exactly 1 switches shuffle on; other values, such as 2 or -1, switch it off. Repeat
        // follows the same rule.
        case paSetShuffle: result = core.SetShuffle(data == 1); break;
        case paGetRepeat: result = core.Repeat() ? 1 : 0; break;
        case paSetRepeat: result = core.SetRepeat(data == 1); break;
        case paGetMaxVolume: result = 100; break;
        case paGetVolume: result = core.Volume(); break;
        case paSetVolume: result = core.SetVolume(int32_t(data)); break;
        case paClose: core.Close(); break;
        case exGetCanUsePlaer: result = 1; break;
        case exComment: result = KeepText(FComment); break;
        case exDisplayName: result = KeepText(FDisplayName); break;
        // Answers the stored text without rebuilding it. TechInfo() calls UpdateTechInfo first; a
        // direct ExecAction gets whatever was stored last.
        case exTechInfo:
            result = KeepText(TechInfoField());
            break;
        case exExeNameFilter: result = KeepText(FExeNameFilter); break;
        case exCheckPlugin: result = 1; break;
        case exReady: result = core.Ready() ? 1 : 0; break;
        case exStartPlayer: core.Start(); break;
        default: break; // paGetNowPlayningFileName and the rest: 0
        }
    } catch (const std::exception&) {
        // An action that fails answers what it had set.
    }
    // Placed after the catch so that a failed action is closed too and BeginAction keeps its
    // partner.
    core.EndAction();
    return result;
}

// Unlike the actions, this goes straight to the core, with no change of thread and no BeginAction.
void TLibZPlayPlayer::frEnqueueFiles(TKXDataBase& dataBase, const TDBFieldIDList& idList)
{
    FCore->EnqueueFiles(&dataBase, idList);
}

void TLibZPlayPlayer::UpdateTechInfo()
{
    // The engine is part of the program: no program file to describe, only why the last file
    // did not open.
    SetTechInfoField(FCore->LoadError(), {});
}
