/*
 * Shows a two-page read-only legend of template codes, built from static functions that return
 * plain lines. The field page follows the shared field order, captions and characters, so it
 * changes with them, while the statistics page is a fixed list. An event filter on the field page
 * swaps its text for HTML rows on a key press.
 */
#include "filework/ui/FieldPrewiewDlg.h"

#include "items/KXFields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFieldPrewiewDlg::TFieldPrewiewDlg(QWidget* parent)
    : QDialog(parent), FPages(new QTabWidget(this)), FFields(new QPlainTextEdit(FPages)),
      FStatistics(new QPlainTextEdit(FPages))
{
    setWindowTitle(QStringLiteral("Обозначения в шаблонах"));
    for (QPlainTextEdit* memo : {FFields, FStatistics}) {
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    FFields->setPlainText(FieldLines().join(u'\n'));
    FStatistics->setPlainText(StatisticsLines().join(u'\n'));
    FPages->addTab(FFields, QStringLiteral("Поля базы данных"));
    FPages->addTab(FStatistics, QStringLiteral("Статистика"));
    // Keys go to the memo that has the focus, not to the dialog, so the dialog has to filter them
    // there.
    FFields->installEventFilter(this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPages);
    layout->addLayout(buttons);
    resize(420, 520);
}

// A field with caption Name and character n would give the line "Name - %n".
QStringList TFieldPrewiewDlg::FieldLines()
{
    QStringList lines;
    for (const TFields field : FieldDisplayOrder())
        lines << FieldCaption(field) + QStringLiteral(" - %") + FieldToTemplateChar(field);
    return lines;
}

// The link target is "f_" followed by the field's character, so a page using these rows needs
// matching targets.
QStringList TFieldPrewiewDlg::FieldHtmlRows()
{
    QStringList rows;
    for (const TFields field : FieldDisplayOrder()) {
        const QString c = FieldToTemplateChar(field);
        rows << QStringLiteral("<tr bgcolor=\"white\"><td align=\"left\" valign=\"middle\"><b><font size=1>") +
                    FieldCaption(field) +
                    QStringLiteral("</font></b></td><td width=50%%><font size=1><a href=\"f_") + c +
                    QStringLiteral("\">%") + c + QStringLiteral("</a></font></td></tr>");
    }
    return rows;
}

QStringList TFieldPrewiewDlg::StatisticsLines()
{
    return {QStringLiteral("%1 - Заголовок ветви."),        QStringLiteral("%2 - Полный размер."),
            QStringLiteral("%3 - Полная продолжительность."), QStringLiteral("%4 - Средняя скорость потока."),
            QStringLiteral("%5 - Средняя частота дискретизации."), QStringLiteral("%6 - Комментарий."),
            QStringLiteral("%7 - Число элементов."),         QStringLiteral("%8 - Рейтинг.")};
}

bool TFieldPrewiewDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FFields && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Shift; with Ctrl held as well the key goes on to the memo.
        // Returning true keeps the memo from handling it.
        if (key->key() == Qt::Key_F12 && key->modifiers() == Qt::ShiftModifier) {
            FFields->setPlainText(FieldHtmlRows().join(u'\n'));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowFieldPrewiew(QWidget* owner)
{
    TFieldPrewiewDlg dialog(owner);
    dialog.exec();
}
