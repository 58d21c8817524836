/*
 * Builds a small two-line notice of fixed width and fills it through SetStatus, which shortens
 * each line to fit and repaints on the spot. The constructor sets the fonts and widths first,
 * because the shortening measures with both, and ends by showing the waiting text with an empty
 * path.
 */
#include "filework/ui/SampleStatus.h"

#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

void SetElided(QLabel* line, const QString& text, Qt::TextElideMode mode)
{
    // The tool tip keeps the full text, as the label may hold only a shortened one.
    line->setToolTip(text);
    line->setText(line->fontMetrics().elidedText(text, mode, line->width()));
}

} // namespace

TSampleStatus::TSampleStatus(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), FText(new QLabel(this)), FPath(new QLabel(this))
{
    setWindowOpacity(220.0 / 255.0);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* lines = new QVBoxLayout(frame);
    lines->addWidget(FText);
    lines->addWidget(FPath);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    for (QLabel* line : {FText, FPath}) {
        // Plain text keeps a folder name with markup characters from being read as rich text.
        line->setTextFormat(Qt::PlainText);
        line->setFixedWidth(360);
    }
    QFont bold = FText->font();
    bold.setBold(true);
    FText->setFont(bold);
    // The size must be settled before move(), which centres by rect().
    adjustSize();
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
    SetStatus(QStringLiteral("Пожалуйста подождите..."), QString());
}

void TSampleStatus::SetStatus(const QString& text, const QString& path)
{
    SetElided(FText, text, Qt::ElideRight);
    SetElided(FPath, path, Qt::ElideMiddle);
    // repaint() draws now, where update() would wait for the event loop.
    if (isVisible())
        repaint();
}
