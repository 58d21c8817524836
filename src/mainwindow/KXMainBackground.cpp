/*
 * Loads a picture, dims it with the profile's background colour and shares it with the trees as
 * their background. The window's event filter drives it: the first showing loads the stored file,
 * and a colour change loads the current file again. A successful load updates picture, file name,
 * colour and stored value together; OnLoaded is called after a failed load as well.
 */
#include "mainwindow/KXMainBackground.h"

#include "mainwindow/KXMainSettings.h"
#include "mainwindow/KXWindowBackground.h"
#include "platform/DriveTable.h"
#include "platform/Registry.h"
#include "views/colors/KXColors.h"
#include "views/list/FixVirtualStringTree.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

const QString BackgroundValue = QStringLiteral("MainBK");

QColor ProfileBackground() { return KXColorToQColor(CurrentProfileColors()[clKXBackground]); }

} // namespace

TKXMainBackground::TKXMainBackground(QWidget& window) : QObject(&window), FWindow(window)
{
    setObjectName(QStringLiteral("MainBackground"));
    window.installEventFilter(this);
}

void TKXMainBackground::LoadBackGround(const QString& fileName)
{
    try {
        const QString name = BackgroundFileName(fileName, QCoreApplication::applicationDirPath());
        const QString host = name.startsWith(u'/') ? name : TDriveTable::Current().ToHostPath(name);
        QImage picture;
        if (!host.isEmpty() && QFileInfo(host).isFile()) {
            QImageReader reader(host);
            // Applies the orientation recorded in the image file, so photos taken sideways appear
            // upright.
            reader.setAutoTransform(true);
            picture = reader.read();
        }
        // A missing or unreadable file skips this whole block, so the former picture, its file
        // name and the stored value stay in force.
        if (!picture.isNull()) {
            const QScreen* screen = FWindow.screen();
            const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
            const QColor colour = ProfileBackground();
            FPicture = DimmedBackground(picture, colour, screenSize);
            UnsetSharedTreeBackground();
            SetSharedTreeBackground(QPixmap::fromImage(FPicture));
            FFileName = name;
            // Remembers the colour the picture was dimmed with, so that a colour change which
            // leaves the background colour as it was causes no reload.
            FColour = colour;
            const QString stored = name.startsWith(u'/') ? TDriveTable::Current().ToWindowsPath(name) : name;
            TRegIniFile(KorvexRootKey()).WriteString(QString(), BackgroundValue, stored);
        }
    } catch (...) {
        // no background then; nothing is said
    }
    if (OnLoaded)
        OnLoaded();
    if (FWindow.isVisible())
        FWindow.update();
}

void TKXMainBackground::Reset()
{
    FPicture = QImage();
    // With the name empty, a later colour change does not bring the picture back. The stored value
    // is not touched here.
    FFileName.clear();
    UnsetSharedTreeBackground();
    if (OnLoaded)
        OnLoaded();
    if (FWindow.isVisible())
        FWindow.update();
}

bool TKXMainBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FWindow) {
        if (event->type() == QEvent::Show && FFirstShow) {
            // Cleared before loading, so later showings, or a failed first load, do not start
            // another try.
            FFirstShow = false;
            QString stored;
            try {
                stored = TRegIniFile(KorvexRootKey()).ReadString(QString(), BackgroundValue, QString());
            } catch (...) {
                stored.clear();
            }
            if (!stored.isEmpty())
                LoadBackGround(stored);
        } else if (event->type() == ColorsChangedEventType() && !FFileName.isEmpty() && ProfileBackground() != FColour) {
            // Starts from the file again, because FPicture already has the old colour mixed in and
            // would be dimmed twice.
            LoadBackGround(FFileName);
        }
    }
    return QObject::eventFilter(watched, event);
}
