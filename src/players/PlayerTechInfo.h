#pragma once
// The technical-information block of a player: an HTML table built from the version data of
// its program file, and the link maker used for the comments line.
//
// Any thread.

#include <QString>

#include <optional>

struct TFileVersionInfo
{
    QString ProductVersion;
    QString FileVersion;
    QString CompanyName;
    QString Comments;
};

// Program files here carry no version resource: nullopt unless one can be read.
std::optional<TFileVersionInfo> ReadFileVersionInfo(const QString& fileName);

// One row per non-empty value (version, file version, maker, comments with links), wrapped in
// a table; empty when every value is empty.
QString TechInfoTable(const TFileVersionInfo& info);

enum TLinkifyParts : uint32_t {
    lpScheme = 1, lpHost = 2, lpPort = 4, lpPath = 8, lpFragment = 16, lpQuery = 32,
};
// Every web address of text becomes a link whose caption holds the parts flags selects; the
// target is always the whole address ("http://" put in front of a "www." one). Text around
// the addresses is copied as it stands.
QString LinkifyText(const QString& text, uint32_t flags);
