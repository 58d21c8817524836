#pragma once
// TDbUpdater: the progress window of one update run (TKXUpdateSession). It copies the run's
// last reported progress every 100 ms, so a report never waits for a repaint; "Отмена" and
// the window's close box cancel the run, "В фоне" hides the window (the background-tasks popup
// can bring it back), and the check box makes later runs of its caption start hidden. Usage
// tips run below the progress while the window is up.
//
// Thread rules: main thread only.

#include "filework/ui/KXUpdatePresenter.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TKXTips;
class TKXUpdateSession;

class TDbUpdater final : public QDialog, public IKXUpdateView
{
public:
    explicit TDbUpdater(TKXUpdateSession& session, QWidget* parent = nullptr);
    ~TDbUpdater() override;

    void ShowView() override;
    void HideView() override;
    bool IsShown() const override { return isVisible(); }
    void Flash() override;
    void* QuestionOwner() override { return static_cast<QObject*>(this); }

    TKXUpdateSession& Session() const { return FSession; }
    // Copies the session's progress into the controls.
    void UpdateFace();
    // The bar's style for the run's phase: busy while files are found, else a position.
    static void UpdateProgressStyle(QProgressBar& bar, bool marquee);

    QLabel* Label2;        // the current item
    QProgressBar* ProgressBar1;
    QLabel* StaticText2;   // the phase
    QLabel* StaticText1;
    QLabel* Label1;        // a count
    QPushButton* AbortBaton;
    QPushButton* Button1;
    QCheckBox* CheckBox1;
    TKXTips* Tips;         // collapsed when there is no tip to show

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override { close(); }

private:
    TKXUpdateSession& FSession;
    QTimer* Timer1;
    bool FClosing = false;
};

// Elides a path in the middle to the label's width.
void SetElidedPath(QLabel& label, const QString& path);
