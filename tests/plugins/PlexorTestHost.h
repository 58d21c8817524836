#pragma once
// A small host for the plug-in's tests: answers the requests a plug-in sends (registrations,
// host memory, handles), keeps what it was told, and fills exchange records by the host's
// memory rules; every block lives until the host goes. Handler values are the host object
// itself; a record's roHandler too. Requests may come from several threads at once.

#include "pluginapi/KXExportHeader.h"

#include <QApplication>
#include <QMap>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class TPlexorTestHost {
public:
    TPlexorTestHost() = default;
    ~TPlexorTestHost()
    {
        for (void* block : FBlocks)
            std::free(block);
    }
    TPlexorTestHost(const TPlexorTestHost&) = delete;
    TPlexorTestHost& operator=(const TPlexorTestHost&) = delete;

    KXNativeUInt Handler() const { return reinterpret_cast<KXNativeUInt>(this); }

    static uint32_t CallBack(KXNativeUInt Handler, uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult)
    {
        return reinterpret_cast<TPlexorTestHost*>(Handler)->Answer(kxAction, data, aResult);
    }

    // What the plug-in sent.
    std::vector<uint32_t> Requests;
    QString Extensions, Name, Description;
    TExportDataProc ReadTag = nullptr;
    TExportDataProc WriteTag = nullptr;
    TConfigProc Config = nullptr;
    TKXPluginCallBackProc Notify = nullptr;

    // How the host answers.
    bool RefuseHandles = false; // hcGetImageList and hcGetProgramIcon answer prFailed
    bool RefuseMemory = false;  // hcAllocMem answers prFailed
    // Run (once) when the next hcAllocMem comes, before it is answered: a host that does more
    // while it serves a request.
    std::function<void()> OnAllocMem;
    TKXBitmap Images{16, 16};
    TKXBitmap Icon{48, 48};

    // A record filled as for a read of Path: every string field a host block of Texts' value
    // for its offset (empty when absent).
    TKXExportData* NewRecord(const QString& Path, const QMap<size_t, QString>& Texts = {})
    {
        auto* record = static_cast<TKXExportData*>(Alloc(sizeof(TKXExportData)));
        std::memset(record, 0, sizeof(TKXExportData));
        record->roDataSize = sizeof(TKXExportData);
        record->roHandler = Handler();
        for (int i = 0; i < KXExportStringCount; ++i) {
            const size_t offset = offsetof(TKXExportData, rwArtist) + i * sizeof(char16_t*);
            SetText(*record, offset, Texts.value(offset));
        }
        SetText(*record, offsetof(TKXExportData, roFilePath), Path);
        return record;
    }

    // A new host block with Text in the field at Offset (as the host fills a record).
    void SetText(TKXExportData& Record, size_t Offset, const QString& Text)
    {
        const size_t bytes = (size_t(Text.size()) + 1) * 2;
        void* block = Alloc(bytes);
        std::memcpy(block, Text.utf16(), bytes);
        KXSetCell(reinterpret_cast<char*>(&Record) + Offset, reinterpret_cast<KXNativeUInt>(block));
    }

    static QString Text(const TKXExportData& Record, size_t Offset)
    {
        const auto* text = reinterpret_cast<const char16_t*>(KXGetCell(reinterpret_cast<const char*>(&Record) + Offset));
        return text ? QString::fromUtf16(text) : QStringLiteral("<null>");
    }

    // True when every string field holds a block this host handed out.
    bool StringsAreHostBlocks(const TKXExportData& Record) const
    {
        for (int i = 0; i < KXExportStringCount; ++i) {
            const size_t offset = offsetof(TKXExportData, rwArtist) + i * sizeof(char16_t*);
            if (!FBlocks.count(reinterpret_cast<void*>(KXGetCell(reinterpret_cast<const char*>(&Record) + offset))))
                return false;
        }
        return true;
    }

private:
    void* Alloc(size_t Size)
    {
        const std::lock_guard<std::recursive_mutex> hold(FLock);
        void* block = std::calloc(1, Size ? Size : 1);
        FBlocks.insert(block);
        return block;
    }

    uint32_t Answer(uint32_t Code, KXNativeUInt Data, KXNativeUInt* Cell)
    {
        const std::lock_guard<std::recursive_mutex> hold(FLock);
        Requests.push_back(Code);
        switch (Code) {
        case hcSetReadTag: ReadTag = reinterpret_cast<TExportDataProc>(Data); return prDone;
        case hcSetWriteTag: WriteTag = reinterpret_cast<TExportDataProc>(Data); return prDone;
        case hcSetConfig: Config = reinterpret_cast<TConfigProc>(Data); return prDone;
        case hcSetCallBack: Notify = reinterpret_cast<TKXPluginCallBackProc>(Data); return prDone;
        case hcSetExtensions: Extensions = QString::fromUtf16(reinterpret_cast<const char16_t*>(Data)); return prDone;
        case hcSetName: Name = QString::fromUtf16(reinterpret_cast<const char16_t*>(Data)); return prDone;
        case hcSetDescription: Description = QString::fromUtf16(reinterpret_cast<const char16_t*>(Data)); return prDone;
        case hcAllocMem:
            if (OnAllocMem)
                std::exchange(OnAllocMem, nullptr)();
            if (RefuseMemory)
                return prFailed;
            KXSetCell(Cell, reinterpret_cast<KXNativeUInt>(Alloc(Data)));
            return prDone;
        case hcGetImageList:
            if (RefuseHandles || Data != ilToolImages)
                return prFailed;
            KXSetCell(Cell, reinterpret_cast<KXNativeUInt>(&Images));
            return prDone;
        case hcGetProgramIcon:
            if (RefuseHandles || Data != piExtraLarge)
                return prFailed;
            KXSetCell(Cell, reinterpret_cast<KXNativeUInt>(&Icon));
            return prDone;
        case hcGetMainWindow: KXSetCell(Cell, 0); return prDone;
        case hcGetAppHandle: KXSetCell(Cell, reinterpret_cast<KXNativeUInt>(QCoreApplication::instance())); return prDone;
        default: return prFailed;
        }
    }

    std::recursive_mutex FLock;
    std::set<void*> FBlocks;
};
