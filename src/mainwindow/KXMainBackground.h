#pragma once
// The main window's background picture ("MainBK"): loaded at the window's first showing and
// again when the colour profile's background colour changes, made once at screen size
// (KXWindowBackground.h) and shared by every tree and list. A missing or unreadable file
// leaves no background and says nothing.
//
// Thread rules: main thread only.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class TKXMainBackground : public QObject
{
    Q_OBJECT
public:
    explicit TKXMainBackground(QWidget& window);

    // "default" stands for the program's own picture; the path used is stored as "MainBK".
    void LoadBackGround(const QString& fileName);
    // No picture any more: every tree and list loses it too ("MainBK" is the caller's).
    void Reset();
    const QImage& Picture() const { return FPicture; }
    const QString& MbkFileName() const { return FFileName; }
    QColor CurBKColor() const { return FColour; }
    // Runs after every load, whether a picture came of it or not.
    std::function<void()> OnLoaded;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget& FWindow;
    QImage FPicture;
    QString FFileName;
    QColor FColour;
    bool FFirstShow = true;
};
