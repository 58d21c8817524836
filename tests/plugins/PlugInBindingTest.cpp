// The init call as the host sees it, the settings procedure and the hand-over to the main
// thread.
#include "ExtensionList.h"
#include "HostBinding.h"
#include "PlexorTestHost.h"
#include "PlugInBinding.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

const char ExpectedExtensions[] = "wav,wv,ape,mac,apl,ogg,spx,ac3,aac,dts,tta,wma,asf,ofr,ofs,flac,fla,vqf,cda,mp3,"
                                  "mp2,mpc,mpp,mp+,mp4,m4a,m4b";

// The comparison of the request list covers number and order, so one extra, missing or swapped
// request fails the test. The result stays 3 even when the host refuses its handles.
TEST(PlugInBindingTest, InitRegistersInOrderAndReturnsItsFeatures)
{
    TPlexorTestHost host;
    EXPECT_EQ(InitPlugIn(host.Handler(), &TPlexorTestHost::CallBack), 3u);
    const std::vector<uint32_t> order{hcSetExtensions, hcSetReadTag,   hcSetWriteTag,    hcSetCallBack,
                                      hcSetConfig,     hcSetName,      hcSetDescription, hcGetImageList,
                                      hcGetProgramIcon, hcGetMainWindow, hcGetAppHandle};
    EXPECT_EQ(host.Requests, order);
    EXPECT_EQ(host.Extensions, ExpectedExtensions);
    EXPECT_EQ(BuildExtensionList(), ExpectedExtensions);
    EXPECT_EQ(host.Name, "Plexor v 2.2");
    EXPECT_TRUE(host.Description.startsWith(QStringLiteral(
        "Поддержка чтения и записи тегов большинства распространенных типов аудио файлов. Поддержка изображений.\r\n")));
    EXPECT_TRUE(host.ReadTag && host.WriteTag && host.Config && host.Notify);
    EXPECT_EQ(HostToolImages, &host.Images);
    EXPECT_EQ(HostProgramIcon, &host.Icon);
    EXPECT_EQ(HostAppWindow, QCoreApplication::instance());
    uint32_t cell = 0;
    EXPECT_EQ(host.Notify(host.Handler(), pnItemFocused, 0, reinterpret_cast<KXNativeUInt*>(&cell)), 0u);

    // A second init in the same process: the globals must become null and not keep the pointers to
    // the first host's images.
    TPlexorTestHost refusing;
    refusing.RefuseHandles = true;
    EXPECT_EQ(InitPlugIn(refusing.Handler(), &TPlexorTestHost::CallBack), 3u);
    EXPECT_EQ(HostToolImages, nullptr);
    EXPECT_EQ(HostProgramIcon, nullptr);
}

TEST(PlugInBindingTest, WithoutADialogTheSettingsProcedureDoesNothing)
{
    // The dialog is process-wide state, so it is cleared here and not assumed to be unset.
    SetSettingsDialog(nullptr);
    EXPECT_EQ(PluginConfigure(0, ctSettingsDialog), 0);
}

TEST(PlugInBindingTest, WorkerThreadsRunCodeOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because the main thread polls it while the worker runs. The plain variable handed is
    // read only after join().
    std::atomic<bool> done = false;
    std::thread::id ranOn;
    bool handed = false;
    std::thread worker([&] {
        // The code throws on purpose: the exception must end on the main thread, and the call
        // still returns true to the worker.
        handed = RunInMainThread([&] {
            ranOn = std::this_thread::get_id();
            throw std::runtime_error("stays on the main thread");
        });
        done = true;
    });
    // The main thread has to process events for the handed code to run, so going straight to
    // join() would leave that code waiting. Each pass handles events for at most 10 ms.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(ranOn, mainThread);
}

} // namespace
