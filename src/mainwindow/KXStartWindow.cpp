/*
 * Lists the received commands in a plain window. LoadTreeFile, OpenCatalogue, StartAddPath and
 * DoRestoreApp end in Record, which adds a list row and prints the same line. ShowAtStart either
 * shows the window or puts up a tray icon whose activation goes to DoRestoreApp.
 */
#include "mainwindow/KXStartWindow.h"

#include "platform/DriveTable.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <cstdio>

TKXStartWindow::TKXStartWindow(const QString& commandLinePath)
{
    setObjectName(QStringLiteral("TKorvexMain"));
    setWindowTitle(QStringLiteral("Korvex"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("media-optical-audio")));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* note = new QLabel(QStringLiteral("<b>Главное окно Korvex ещё строится.</b><br>"
                                           "Программа запущена; это окно её заменяет и принимает команды, "
                                           "которые присылает второй запуск."),
                            central);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(new QLabel(QStringLiteral("Полученные команды:"), central));
    FReceived = new QListWidget(central);
    layout->addWidget(FReceived, 1);
    setCentralWidget(central);
    resize(640, 360);
    // Record writes to FReceived, so this has to follow the creation of the list.
    if (!commandLinePath.isEmpty())
        Record(QStringLiteral("Путь командной строки: ") + commandLinePath);
}

TKXStartWindow::~TKXStartWindow() = default;

void TKXStartWindow::ShowAtStart(bool startedInTray)
{
    FStartedInTray = startedInTray;
    if (!startedInTray) {
        show();
        return;
    }
    FTrayIcon = new QSystemTrayIcon(windowIcon(), this);
    FTrayIcon->setToolTip(QStringLiteral("Korvex"));
    // Activation of any kind, not just a click, restores the window.
    connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this] { DoRestoreApp(); });
    FTrayIcon->show();
}

QStringList TKXStartWindow::Received() const
{
    QStringList lines;
    for (int i = 0; i < FReceived->count(); ++i)
        lines << FReceived->item(i)->text();
    return lines;
}

bool TKXStartWindow::FileExists(const QString& path)
{
    // The path is first mapped through the drive table; an empty result means no host path, and
    // isFile turns directories down.
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

void TKXStartWindow::LoadTreeFile(const QString& path)
{
    Record(QStringLiteral("Загрузить страницы дерева: ") + path);
}

void TKXStartWindow::OpenCatalogue(const QString& path)
{
    Record(QStringLiteral("Открыть каталог: ") + path);
}

void TKXStartWindow::StartAddPath(const QString& path)
{
    Record(QStringLiteral("Добавить в каталог: ") + path);
}

void TKXStartWindow::DoRestoreApp()
{
    FStartedInTray = false;
    // The icon exists only after a start in the tray; it is hidden here but stays owned by the
    // window.
    if (FTrayIcon)
        FTrayIcon->hide();
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    Record(QStringLiteral("На передний план"));
}

void TKXStartWindow::Record(const QString& line)
{
    FReceived->addItem(line);
    FReceived->scrollToBottom();
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    // Output to a pipe is buffered, so without the flush a reader would get the line late.
    std::fflush(stdout);
}
