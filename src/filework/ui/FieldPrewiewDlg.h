#pragma once
// TFieldPrewiewDlg ("Обозначения в шаблонах"): the read-only legend of the template characters
// of the catalogue fields ("Поля базы данных", one line a field in display order) and of the
// group statistics codes ("Статистика"). Shift+F12 in the first page turns its lines into one
// HTML table row a field, for the help pages.
//
// Thread rules: main thread.

#include <QDialog>

class QPlainTextEdit;
class QTabWidget;

class TFieldPrewiewDlg final : public QDialog
{
public:
    explicit TFieldPrewiewDlg(QWidget* parent = nullptr);

    QTabWidget* Pages() const { return FPages; }
    QPlainTextEdit* FieldsMemo() const { return FFields; }
    QPlainTextEdit* StatisticsMemo() const { return FStatistics; }

    static QStringList FieldLines();
    static QStringList FieldHtmlRows();
    static QStringList StatisticsLines();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* FPages;
    QPlainTextEdit* FFields;
    QPlainTextEdit* FStatistics;
};

// Modal; the main menu's "Обозначения в шаблонах".
void ShowFieldPrewiew(QWidget* owner);
