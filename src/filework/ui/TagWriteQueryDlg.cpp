/*
 * Asks whether to write tags to a list of files, or to retry a failed write or read, and starts
 * that work on "Да". The dialog type selects the texts, the icon and the operation. The model
 * holds the item list without duplicates, and the view, the summary and YesClick all take it from
 * there, so what the user sees is what gets processed. ShowTagWriteQuery opens the window without
 * waiting, and the answer is handled inside the dialog.
 */
#include "filework/ui/TagWriteQueryDlg.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStatistics.h"
#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "filework/KXViewServices.h"
#include "filework/ui/KXItemListModel.h"
#include "filework/ui/KXUniqueIDs.h"
#include "filework/ui/KXUpdateStarters.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString ProgramKey = QStringLiteral("Software\\BROX\\Korvex");

// The switch has no default, which lets a compiler warn when a new type lacks its text; the empty
// string after it covers values outside the enumeration.
QString QuestionOf(TTagQueryDlgType type)
{
    switch (type) {
    case tqWrite:
        return QStringLiteral("Вы действительно хотите записать теги в следующие файлы? Все изменения сделанные в базе данных "
                              "будут сохранены в файлы.");
    case tqWriteError:
        return QStringLiteral("Во время записи тегов произошли ошибки. Попытаться повторно записать теги в файлы?");
    case tqReadError:
        return QStringLiteral("Во время чтения тегов произошли ошибки. Попытаться повторно прочитать теги из файлов?");
    }
    return QString();
}

QString ListTitleOf(TTagQueryDlgType type)
{
    switch (type) {
    case tqWrite: return QStringLiteral("Файлы подготовленные для записи тегов");
    case tqWriteError: return QStringLiteral("Файлы в которые не удалось записать тег");
    case tqReadError: return QStringLiteral("Файлы из которых не удалось прочитать тег");
    }
    return QString();
}

} // namespace

// dataSet is dereferenced while the members are initialised, so it must not be null. Duplicates go
// before the model is built, or a file given twice would be listed, counted and handed on twice.
TTagWriteQueryDlg::TTagWriteQueryDlg(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TTagQueryDlgType type, QWidget* parent)
    : QDialog(parent, Qt::Window), Icon(new QLabel(this)), Question(new QLabel(QuestionOf(type), this)),
      Summary(new QLabel(this)), List(new QTreeView(this)), CancelButton(new QPushButton(QStringLiteral("Отмена"), this)),
      NoButton(new QPushButton(QStringLiteral("Нет"), this)), YesButton(new QPushButton(QStringLiteral("Да"), this)),
      FDataSet(dataSet), FTagQueryDlgType(type),
      FModel(new TKXItemListModel(dataSet->DataBase(), WithoutDuplicates(ids), this))
{
    setWindowTitle(QStringLiteral("Запись тегов"));
    setWindowIcon(ThemeIcon(QStringLiteral("document-save")));
    Icon->setPixmap(ThemeIcon(type == tqWrite ? QStringLiteral("dialog-question") : QStringLiteral("dialog-warning")).pixmap(32, 32));
    Icon->setAlignment(Qt::AlignTop);
    Question->setWordWrap(true);
    List->setModel(FModel);
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->header()->resizeSection(0, 200);
    List->header()->resizeSection(1, 150);
    List->header()->resizeSection(2, 150);
    const TKXDataBaseStatistics statistics(dataSet->DataBase());
    // Uses Items() rather than ids, so the totals match the rows listed: ids 5, 5, 8 count as two
    // files.
    Summary->setText(statistics.Format(Items(), QStringLiteral("\"%1\", файлов %7 (%2, продолжительность %3)"), ListTitleOf(type), QString()));
    YesButton->setDefault(true);
    YesButton->setIcon(ThemeIcon(QStringLiteral("dialog-ok")));
    NoButton->setIcon(ThemeIcon(QStringLiteral("dialog-close")));
    CancelButton->setIcon(ThemeIcon(QStringLiteral("dialog-cancel")));

    auto* top = new QHBoxLayout;
    top->addWidget(Icon);
    top->addWidget(Question, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Summary);
    layout->addWidget(List, 1);
    layout->addLayout(buttons);
    // The size to fall back on when no stored position can be loaded.
    resize(640, 400);
    // A position that cannot be read must not keep the question from appearing, so a failure is
    // dropped.
    try {
        LoadWindowPos(this, ProgramKey, QStringLiteral("TTagWriteQueryDlg"));
    } catch (...) {
    }
    connect(YesButton, &QPushButton::clicked, this, &TTagWriteQueryDlg::YesClick);
    // "Нет" and "Отмена" have the same effect: the window closes and nothing is started.
    connect(NoButton, &QPushButton::clicked, this, &QDialog::close);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
    YesButton->setFocus();
}

TDBFieldIDList TTagWriteQueryDlg::Items() const
{
    return FModel->Items();
}

void TTagWriteQueryDlg::YesClick()
{
    // Hiding and then processing events lets the window leave the screen before the work is
    // started.
    hide();
    QApplication::processEvents();
    // A copy of its own, so the start calls do not depend on the dialog's model.
    const TDBFieldIDList items = Items();
    if (!items.empty()) {
        // Only tqReadError reads; a first write and a repeated one take the same path.
        if (FTagQueryDlgType == tqReadError)
            StartTagRead(FDataSet, items);
        else
            StartTagWrite(FDataSet, items);
    }
    // Runs for an empty list too. The window is merely hidden until here; close() brings on
    // closeEvent and, with WA_DeleteOnClose, the deletion.
    close();
}

// All three buttons go through close(), so the position is saved here whichever is pressed. A
// failed save is swallowed, since an exception must not leave a Qt event handler and closing
// should go on.
void TTagWriteQueryDlg::closeEvent(QCloseEvent* event)
{
    try {
        SaveWindowPos(this, ProgramKey, QStringLiteral("TTagWriteQueryDlg"));
    } catch (...) {
    }
    QDialog::closeEvent(event);
}

// Returns at once. With no items there is nothing to ask, so no window appears.
void ShowTagWriteQuery(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TTagQueryDlgType type)
{
    if (ids.empty())
        return;
    // Created without a parent, so nothing else frees it: WA_DeleteOnClose does. The data set is
    // kept as a pointer and must stay alive while the window is open.
    auto* dialog = new TTagWriteQueryDlg(dataSet, ids, type);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
