#pragma once
// An open file of the plug-in: positioned reads and writes on a descriptor, closed when the
// object goes. Reads return fewer bytes at the end of the file and never throw; writes,
// cuts and flushes report success. Every change to the file is announced to WriteSteps.
//
// Thread rules: one object per thread; the descriptor is not shared.

#include "ByteView.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

class TFileHandle {
public:
    enum TMode { fmRead, fmReadWrite, fmCreate };

    TFileHandle() = default;
    TFileHandle(const QString& Path, TMode Mode);
    // The file whose path stands as the system names files (QFile::encodeName's bytes).
    static TFileHandle OfLocalPath(const QByteArray& LocalPath, TMode Mode);
    static TFileHandle OfLocalPath(const char* LocalPath, TMode Mode);
    ~TFileHandle();
    TFileHandle(TFileHandle&& Other) noexcept;
    TFileHandle& operator=(TFileHandle&& Other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    bool IsOpen() const { return FDescriptor >= 0; }
    explicit operator bool() const { return IsOpen(); }
    int64_t Size() const;

    // Up to Length bytes at Offset (fewer at the end of the file, none on an error).
    QByteArray Read(int64_t Offset, int64_t Length) const;
    // Reads into Buffer; returns the count read (0 at the end, -1 on an error).
    int64_t ReadInto(int64_t Offset, char* Buffer, int64_t Length) const;
    // The same bytes as Read, as a view: into the kept head or tail where they lie there (no
    // copy), else into Scratch, which the caller keeps as long as the view.
    TByteView ReadView(int64_t Offset, int64_t Length, QByteArray& Scratch) const;
    // The kept head of a file opened for reading (its first bytes, read on first use); empty
    // for other handles. Valid as long as the handle.
    TByteView HeadView() const;

    bool Write(int64_t Offset, QByteArrayView Bytes);
    bool Truncate(int64_t Length);
    bool Flush();
    void Close();

private:
    // A file opened for reading keeps its first and last few kilobytes once a read touched
    // them: the readers look at the head and the tail many times over in small pieces. A
    // small read elsewhere takes a few kilobytes from there on, which serve the small reads
    // that follow it (the audio's first frame right after a tag's last frames).
    struct TWindow {
        int64_t Offset = -1; // -1: not read yet
        QByteArray Bytes;
    };
    bool ServeFromWindow(TWindow& Window, int64_t Start, int64_t Bytes, int64_t Offset, char* Buffer,
                         int64_t Length) const;
    // The kept window [Start, Start + Bytes) read if need be; null when it cannot be read.
    const TWindow* LoadedWindow(TWindow& Window, int64_t Start, int64_t Bytes) const;
    bool ServeFromMiddle(int64_t Offset, char* Buffer, int64_t Length) const;
    void GiveBackWindows();
    int64_t ReadFromFile(int64_t Offset, char* Buffer, int64_t Length) const;
    void Open(const char* LocalPath, TMode Mode);

    int FDescriptor = -1;
    int64_t FSize = -1; // known from the open on; only this handle changes the file meanwhile
    bool FCached = false;
    mutable TWindow FHead;
    mutable TWindow FTail;
    mutable TWindow FMiddle;
};
