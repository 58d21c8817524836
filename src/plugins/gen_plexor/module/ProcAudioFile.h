#pragma once
// What the read and write procedures share about the file of a record: its format by
// extension, its packed name, its audio-file object, and the extras the tag objects do not
// name as fields (a picture in the file, the cue sheet item).
//
// Thread rules: pure functions, safe from any thread on its own audio file (the guess of a
// host path keeps its folder per thread).

#include "AudioFile.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The host path of a record's file: paths in the program's Windows form ("Z:\Music\a.mp3",
// "\\server\share\a.mp3") through the drive table; host paths as they are. Empty when no
// drive or share stands for it.
QString HostFilePath(const QString& RecordPath);
// HostFilePath as a guess for the reads of a run, which come folder by folder: each thread
// keeps its drive (while the drive table's generation stays) and the host path of the last
// folder as named (while its drive's root stays), and puts the file name under it. A file
// found there is the one HostFilePath names; when there is none, ask
// GuessHostFilePathWithoutCase, then HostFilePath.
QString GuessHostFilePath(QStringView RecordPath);
// The guess again with its folder looked up without letter case (and kept so for the files
// that follow in that folder): for when the folder as named holds no such file.
QString GuessHostFilePathWithoutCase(QStringView RecordPath);

// The format named by the extension of Path (the text from the last dot of its file name);
// afUnknown when there is none or no format claims it.
TAudioFormat FormatOfPath(const QString& Path);

// True when the file's ID3v2 tag holds a picture frame, or a picture file lies in the file's
// folder (PictureFiles.h).
bool HasPicture(const TAudioFile& AudioFile, const QString& FileName);
// The folder of a file's host path.
QString FolderOfHostPath(const QString& FileName);

// The cue sheet item ("CUESHEET") of a tag kind that carries one (APE, Vorbis), as UTF-8;
// nothing for the other kinds. Kinds without a tag object yet give nothing.
std::optional<QByteArray> CueSheetOf(const TTagBase& Tag);
