#pragma once
// The balloon message box: a modal question shaped like a speech bubble whose pointer touches
// the in-place editor it is about, laid out with a message box's proportions, its message in
// the balloon markup (KXMarkup.h: outside texts go in through EscapeMarkup) and its buttons
// flat and rounded. A press on its surface drags it.
//
// Questions go through the question service: RgnMessageDlg asks it with the editor's
// rectangle in the message, and the service that shows windows answers such a message with
// ExecRgnMessage.
// Main thread.

#include "controls/KXBalloonLayout.h"
#include "util/KXQuestions.h"

#include <QDialog>
#include <QList>

#include <memory>

class QLabel;
class THSFlatButton;

class TfRgnDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfRgnDialog(QWidget* parent = nullptr);

    TTrianglePosition TrianglePosition() const { return FTrianglePosition; }
    // Makes room for the pointer on its side (only when it changes).
    void SetTrianglePosition(TTrianglePosition position);
    // Places the balloon by the editor (empty: centred on the active window, no pointer).
    void AlignWindow(const QRect& editorBounds);

    int XCursorOffset() const { return FXCursorOffset; }
    int YCursorOffset() const { return FYCursorOffset; }
    void SetCursorOffsets(int x, int y) { FXCursorOffset = x, FYCursorOffset = y; }

    QLabel* MessageLabel() const { return FMessageText; }
    QList<THSFlatButton*> Buttons() const { return FButtons; }
    // The outline the window is cut to.
    QPainterPath Outline() const;

    // The colour of every balloon: light yellow, cream on a screen of 256 colours.
    static QColor BalloonColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend std::unique_ptr<TfRgnDialog> CreateRgnMessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons,
                                                               const QRect&, int, int);
    void BuildRegion();

    QLabel* FMessageText = nullptr;
    QList<THSFlatButton*> FButtons;
    TTrianglePosition FTrianglePosition = tpNone;
    int FXCursorOffset = 0;
    int FYCursorOffset = 0;
    TModalResult FCancelResult = mrNone;
    QPoint FDragFrom;
};

// The balloon for the message, laid out and placed by the editor; not shown yet.
std::unique_ptr<TfRgnDialog> CreateRgnMessageDialog(const QString& message, TMsgDlgType type,
                                                    TMsgDlgButtons buttons, const QRect& editorBounds,
                                                    int xOffset, int yOffset);
// Asks the question service; helpContext is kept for the callers' sake (there is no help).
TModalResult RgnMessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                           const QRect& editorBounds, int xOffset, int yOffset);
// Shows the message as a balloon modally and answers it.
TModalResult ExecRgnMessage(const TKXMessage& message);
