#pragma once
// The program's window until the main window is built: a plain top-level window that says so,
// carries out what it can of the commands the running program receives (it lists them) and
// comes to the front on the restore message. Every command is also written to the standard
// output, one line each, for whoever started the program.
//
// Thread rules: GUI thread.

#include "mainwindow/KXReceivedCommands.h"

#include <QMainWindow>

class QListWidget;
class QSystemTrayIcon;

class TKXStartWindow : public QMainWindow, public IKXCommandTarget
{
    Q_OBJECT
public:
    explicit TKXStartWindow(const QString& commandLinePath);
    ~TKXStartWindow() override;

    // Shows the window at the end of the start, or only the tray icon when started in the tray.
    void ShowAtStart(bool startedInTray);
    bool StartedInTray() const { return FStartedInTray; }
    QStringList Received() const;

    TKXDataBase* DataBase() override { return nullptr; }
    bool FileExists(const QString& path) override;
    void LoadTreeFile(const QString& path) override;
    void OpenCatalogue(const QString& path) override;
    void StartAddPath(const QString& path) override;
    void FindSameInDB(TDBFieldID, TFields) override {}
    int TreePageCount() override { return 0; }
    void FindInTreePage(TDBFieldID, int) override {}
    QStringList VisibleTreePageNames() override { return {}; }
    void SendToAimpHelper(uint32_t, const QByteArray&) override {}
    void DoRestoreApp() override;

private:
    void Record(const QString& line);

    QListWidget* FReceived;
    QSystemTrayIcon* FTrayIcon = nullptr;
    bool FStartedInTray = false;
};
