/*
 * Turns list rows into clipboard and drag data and back. Rows travel as catalogue positions under
 * a header that ties them to this process and catalogue, and decoding checks that header before it
 * reads a position. Files travel separately: the drive table maps program paths to host paths on
 * the way out and back again on the way in. Either half may be absent.
 */
#include "views/list/KXListClipboard.h"

#include "catalogue/KXDataBase.h"
#include "platform/DriveTable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

const QByteArray RowsSignature = "korvex-rows 1";

QByteArray CatalogueKey(const TKXDataBase& db)
{
    // The address tells apart catalogues open at the same time, but only within one process, so
    // the process ID is written beside it.
    return QByteArray::number(quintptr(&db), 16);
}

QList<QUrl> HostUrls(const QStringList& files)
{
    const TDriveTable& drives = TDriveTable::Current();
    QList<QUrl> urls;
    for (const QString& file : files) {
        const QString host = drives.ToHostPath(file);
        if (!host.isEmpty())
            urls.append(QUrl::fromLocalFile(host));
    }
    return urls;
}

} // namespace

QStringList UsableListFiles(TKXDataBase& db, const TDBFieldIDList& items, bool existingOnly, void* owner)
{
    QStringList files;
    TKXMultiQueryParam query;
    query.SkipAll = true;
    const TDriveTable& drives = TDriveTable::Current();
    for (TDBFieldID item : items) {
        if (!item)
            continue;
        QString path;
        db.GetRealFileName(item, query, path, owner);
        if (path.isEmpty())
            continue;
        if (existingOnly) {
            // Existence is tested on the host path, while the list returned holds program paths.
            const QString host = drives.ToHostPath(path);
            if (host.isEmpty() || !QFileInfo::exists(host))
                continue;
        }
        files << path;
    }
    return files;
}

QByteArray EncodeListRows(TKXDataBase& db, const TDBFieldIDList& items)
{
    QByteArray text = RowsSignature + '\n' + QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                      + CatalogueKey(db) + '\n';
    for (TDBFieldID item : items)
        if (item)
            text += QByteArray::number(db.AbsIndex(item)) + '\n';
    return text;
}

bool DecodeListRows(TKXDataBase& db, const QMimeData* data, TDBFieldIDList& items)
{
    if (!data || !data->hasFormat(ListRowsMimeType))
        return false;
    const QList<QByteArray> lines = data->data(ListRowsMimeType).split('\n');
    if (lines.size() < 3 || lines[0] != RowsSignature
        || lines[1] != QByteArray::number(QCoreApplication::applicationPid()) || lines[2] != CatalogueKey(db))
        return false;
    // Rows are gathered apart, so items keeps its old content whenever the result is false.
    TDBFieldIDList read;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        // The encoder ends each row with a line feed, so the split leaves an empty last piece:
        // "4\n9\n" gives 4, 9 and an empty one.
        if (lines[i].isEmpty())
            continue;
        bool ok = false;
        const int position = lines[i].toInt(&ok);
        if (!ok)
            return false;
        // A position out of range drops just that row, whereas text that is not a number rejects
        // the whole data.
        if (position >= 0 && position < db.Count())
            read.push_back(db.Items(position));
    }
    items = std::move(read);
    return true;
}

QMimeData* MakeListMimeData(TKXDataBase* db, const TDBFieldIDList& items, const QStringList& files)
{
    auto* data = new QMimeData;
    if (db && !items.empty())
        data->setData(ListRowsMimeType, EncodeListRows(*db, items));
    const QList<QUrl> urls = HostUrls(files);
    // The result is never null, but it holds no format when there are neither rows nor host files.
    // The caller takes ownership.
    if (urls.isEmpty())
        return data;
    data->setUrls(urls);
    QByteArray copied = "copy";
    QStringList paths;
    for (const QUrl& url : urls) {
        copied += '\n' + url.toEncoded();
        paths << url.toLocalFile();
    }
    data->setData(GnomeCopiedFilesMimeType, copied);
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

QStringList ReadListMimeFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    QList<QUrl> urls = data->urls();
    if (urls.isEmpty() && data->hasFormat(GnomeCopiedFilesMimeType)) {
        const QList<QByteArray> lines = data->data(GnomeCopiedFilesMimeType).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) // the first line says copy or cut
            if (!lines[i].trimmed().isEmpty())
                urls.append(QUrl::fromEncoded(lines[i].trimmed()));
    }
    const TDriveTable& drives = TDriveTable::Current();
    // URLs that are not local files are dropped, as they have no path to convert.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files.append(drives.ToWindowsPath(url.toLocalFile()));
    return files;
}
