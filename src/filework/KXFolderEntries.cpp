#include "filework/KXFolderEntries.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsDotName(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

int OpenFolder(const QString& hostFolder)
{
    return ::open(QFile::encodeName(hostFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

TKXFolderEntries::TKXFolderEntries(const QString& hostFolder)
    : FFolder(OpenFolder(hostFolder))
{
    ReadEntries();
}

// A file name's bytes as QFile::decodeName reads them; a name of ASCII letters only (most
// are) is widened as it stands, without decoding.
void TKXFolderEntries::AddName(const char* native, size_t length)
{
    const bool ascii = std::all_of(native, native + length, [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        FNames.append(QLatin1StringView(native, qsizetype(length)));
    else
        FNames.append(QFile::decodeName(native));
}

void TKXFolderEntries::ReadEntries()
{
    if (FFolder < 0)
        return;
    // The entries are read straight from the open folder, which stays open for the status
    // calls: no second descriptor and no directory stream to set up for every folder.
    alignas(dirent64) char buffer[32 * 1024];
    FEntries.reserve(16);
    FNativeNames.reserve(512);
    FNames.reserve(512);
    for (;;) {
        const ssize_t bytes = ::getdents64(FFolder, buffer, sizeof buffer);
        if (bytes <= 0)
            break;
        for (ssize_t offset = 0; offset < bytes;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (IsDotName(entry->d_name))
                continue;
            bool folder = entry->d_type == DT_DIR;
            const bool link = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            if (link) {
                struct stat status {};
                folder = ::fstatat(FFolder, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
            }
            const size_t length = std::strlen(entry->d_name);
            const uint32_t nativeStart = uint32_t(FNativeNames.size());
            FNativeNames.insert(FNativeNames.end(), entry->d_name, entry->d_name + length + 1);
            const uint32_t nameStart = uint32_t(FNames.size());
            AddName(entry->d_name, length);
            FEntries.push_back({nameStart, uint32_t(FNames.size()) - nameStart, nativeStart, folder, link});
        }
    }
    // By UTF-16 code units, as QString's own order.
    const auto nameOf = [names = reinterpret_cast<const char16_t*>(FNames.constData())](const TEntry& entry) {
        return std::u16string_view(names + entry.NameStart, entry.NameLength);
    };
    std::sort(FEntries.begin(), FEntries.end(),
              [&](const TEntry& a, const TEntry& b) { return nameOf(a) < nameOf(b); });
}

TKXFolderEntries::~TKXFolderEntries()
{
    if (FFolder >= 0)
        ::close(FFolder);
}

// The kernel names an open folder by its real path: one look-up, where resolving the path
// name by name asks for every link on the way.
QString TKXFolderEntries::RealPath() const
{
    if (FFolder < 0)
        return QString();
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", FFolder);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target || target[0] != '/')
        return QString(); // no /proc, or a folder removed meanwhile
    return QFile::decodeName(QByteArray(target, length));
}

bool TKXFolderEntries::Status(const TEntry& entry, struct stat& status) const
{
    std::memset(&status, 0, sizeof status);
    return FFolder >= 0 && ::fstatat(FFolder, NativeName(entry), &status, 0) == 0;
}
