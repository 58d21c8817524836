#pragma once
// Shared by the file-work dialog tests: a catalogue over a fixture folder of small files, and
// waiting until every run of the file operator has finished and its windows are gone.

#include "FileOpTestSupport.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXFileOperator.h"
#include "filework/ui/KXFileWorkDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class TCatalogueFolder
{
public:
    TDBFieldID Add(const QString& name, const QString& artist = QString(), const QString& album = QString(),
                   const QString& title = QString())
    {
        F.Write(name, name.toUtf8());
        const TDBFieldID id = Db.AddFile(F.Win(name), Q);
        if (!artist.isEmpty())
            Db.SetArtist(id, artist);
        if (!album.isEmpty())
            Db.SetAlbum(id, album);
        if (!title.isEmpty())
            Db.SetTitle(id, title);
        return id;
    }
    TKXFileWorkDocument Document() { return TKXFileWorkDocument{&Db, &RenamePaterns, nullptr}; }

    TFileOpFolder F;
    TKXDataBase Db;
    TKXMultiQueryParam Q;
    QStringList RenamePaterns;
};

// Spins the event loop until no operator runs (a time-out fails the test), then lets the
// windows that closed free themselves.
inline void WaitForRuns(const std::function<void()>& whileWaiting = {})
{
    QElapsedTimer timer;
    timer.start();
    while (TKXDBFileOperator::RunningCount() > 0 && timer.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (whileWaiting)
            whileWaiting();
    }
    EXPECT_EQ(TKXDBFileOperator::RunningCount(), 0) << "a run did not finish";
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// The top-level windows of a class that are still open.
template <typename T>
QList<T*> OpenWindows()
{
    QList<T*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<T*>(widget); window && window->isVisible())
            windows << window;
    return windows;
}
