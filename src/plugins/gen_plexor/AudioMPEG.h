#pragma once
// The reader of MPEG audio (MPEG 1, 2 and 2.5, Layers I to III; ".mp3", ".mp2").
//
// It loads the ID3v2, ID3v1 (with Lyrics3) and APE tags of the file, finds the first frame
// after the ID3v2 tag (a valid header whose successor, one frame length on, is valid too) in
// windows of 3458 bytes, and takes the stream's values from it: bit rate and duration from a
// Xing or VBRI header when the frame carries one with a frame count, otherwise from the table
// bit rate and the size of the audio between the first frame and the end tags.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"
#include "MPEGFrameHeader.h"

struct TVBRData {
    bool Found = false;
    char ID[4] = {0, 0, 0, 0};
    int32_t Frames = 0;
    int32_t Bytes = 0;
};

// The first frame in Window (its Position is inside the window) and the VBR header it carries.
TMPEGFrameHeader FindMPEGFrame(const TByteView& Window, TVBRData& VBR);

bool ReadMPEG(const QByteArray& Name, TAudioFile& AudioFile);
