/*
 * Holds the link to the host and routes requests and main-thread work through it. BindHost comes
 * first: until it has stored a callback, requests answer prError.
 */
#include "HostBinding.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

KXNativeUInt HostHandler = 0;
TKXPluginCallBackProc HostCallBack = nullptr;
const TKXBitmap* HostToolImages = nullptr;
const TKXBitmap* HostProgramIcon = nullptr;
KXNativeUInt HostMainWindow = 0;
QCoreApplication* HostAppWindow = nullptr;

void BindHost(KXNativeUInt Handler, TKXPluginCallBackProc CallBack)
{
    HostHandler = Handler;
    HostCallBack = CallBack;
    // Cleared so that a handle refused after a new init call does not keep its earlier value.
    HostToolImages = nullptr;
    HostProgramIcon = nullptr;
    HostMainWindow = 0;
    HostAppWindow = nullptr;
}

uint32_t SendHostRequest(KXNativeUInt Handler, uint32_t Code, KXNativeUInt Data, void* Cell)
{
    if (!HostCallBack)
        return prError;
    KXNativeUInt unread = 0;
    return HostCallBack(Handler, Code, Data, static_cast<KXNativeUInt*>(Cell ? Cell : &unread));
}

uint32_t SendHostRequest(uint32_t Code, KXNativeUInt Data, void* Cell)
{
    return SendHostRequest(HostHandler, Code, Data, Cell);
}

bool RunInMainThread(const std::function<void()>& Proc)
{
    QCoreApplication* app = HostAppWindow ? HostAppWindow : QCoreApplication::instance();
    if (!app)
        return false;
    // Capturing Proc by reference is sound because both paths below finish before this function
    // returns. A Proc that throws still counts as run, so the result stays true.
    const auto guarded = [&Proc] {
        try {
            Proc();
        } catch (const std::exception&) {
        } catch (...) {
        }
    };
    // A blocking queued call to the current thread would wait for itself forever.
    if (QThread::currentThread() == app->thread()) {
        guarded();
        return true;
    }
    return QMetaObject::invokeMethod(app, guarded, Qt::BlockingQueuedConnection);
}
