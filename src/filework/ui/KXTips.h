#pragma once
// The program's usage tips, one at a time: TKXTipsCycle decides which tip is shown and for how
// long (the longer the shown page, the longer it stays: 100 ms a character, at least 2.5 s);
// TKXTips is the frame that shows the page in a text pane, moves on by itself and at once on
// its link "Следующий совет". The progress window of update runs embeds it and collapses it
// when there is no tip (CanUse false).
//
// Thread rules: main thread only.

#include <QStringList>
#include <QWidget>

#include <functional>

class QTextBrowser;
class QTimer;

class TKXTipsCycle
{
public:
    // random(n): a number from 0 to n - 1.
    explicit TKXTipsCycle(QStringList tips, std::function<int(int)> random = {});

    bool CanUse() const { return !FTips.isEmpty(); }
    int Count() const { return int(FTips.size()); }
    int CurrentIndex() const { return FCurrent; }
    // A random tip to start with: any but the last one (the only one when there is one).
    void Start();
    // The tip after the current one, the first after the last.
    void Next();
    // The page of the current tip: the template with every "%tip%" replaced by it.
    QString Page() const;
    // How long a page stays, in milliseconds.
    static int IntervalFor(const QString& page);

    static const QStringList& ProgramTips();
    static const QString& PageTemplate();

private:
    QStringList FTips;
    std::function<int(int)> FRandom;
    int FCurrent = 0;
};

class TKXTips : public QWidget
{
public:
    explicit TKXTips(QWidget* parent = nullptr, QStringList tips = TKXTipsCycle::ProgramTips());
    ~TKXTips() override;

    // The frame's height in the progress window: the longest tip shows without a scroll bar.
    static constexpr int ProgressWindowHeight = 165;

    bool CanUse() const { return FCycle.CanUse(); }
    TKXTipsCycle& Cycle() { return FCycle; }
    QTextBrowser* Pane() const { return FPane; }
    QTimer* ListTimer() const { return FTimer; }
    // Shows the next tip now (the link "Следующий совет").
    void GoToNextTip();

private:
    void ShowTip();
    void TimerTick();

    TKXTipsCycle FCycle;
    QTextBrowser* FPane;
    QTimer* FTimer;
};
