#pragma once
// The information chunks at the start of a TwinVQ file:
//
//   0   4  "TWIN"
//   4   8  version text
//   12  4  size of the header chunks that follow (big-endian)
//   16     chunks: ID (4), size (4, big-endian), data; "COMM" first, then the text chunks
//          "NAME" title, "COMT" comment, "AUTH" artist, "(c) " copyright, "FILE" original
//          file name, "ALBM" album (texts in the system code page)
//
// A save rebuilds the file as a copy: "COMM", the non-empty text chunks in the order above,
// any other header chunk as it stood, then the audio data.
//
// Thread rules: as TTagBase.

#include "TagBase.h"

class TTagTwinVQ : public TTagBase {
public:
    TTagTwinVQ();

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;
};
