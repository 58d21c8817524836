/*
 * Keeps a plain-text editor in step with the followed item and writes its text back to the
 * catalogue on demand. SetLirMonitorItem loads the text and resets the actions; after that, typing
 * enables the save action and LirSaveClick stores the memo and disables it again. Opening and
 * saving a file both end in LirSaveClick, so the catalogue then holds the same text as the memo.
 * FLoading separates text set by the page from text changed by the user.
 */
#include "mainwindow/KXLyricsPage.h"

#include "catalogue/KXDataBase.h"
#include "controls/KXIconTheme.h"
#include "mainwindow/KXFocusedItemText.h"
#include "platform/FileOps.h"
#include "util/KXQuestions.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTextEdit>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

TKXLyricsPage::TKXLyricsPage(TKXDataBase& dataBase, QWidget* parent) : QWidget(parent), FDataBase(dataBase)
{
    setObjectName(QStringLiteral("LirPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(this);
    bar->setIconSize({16, 16});
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FCaption = new QLabel(QStringLiteral("Лирика"), bar);
    FCaption->setObjectName(QStringLiteral("TBXLabel1"));
    bar->addWidget(FCaption);
    bar->addSeparator();
    const auto action = [this, bar](const char* icon, const QString& text) {
        QAction* item = bar->addAction(ThemeIcon(QString::fromLatin1(icon)), text);
        // Every action starts disabled; SetLirMonitorItem, UpdateActions and the memo's
        // textChanged handler enable them as their conditions are met.
        item->setEnabled(false);
        return item;
    };
    FSave = action("document-save", QStringLiteral("Сохранить"));
    FCut = action("edit-cut", QStringLiteral("Вырезать"));
    FCopy = action("edit-copy", QStringLiteral("Копировать"));
    FPaste = action("edit-paste", QStringLiteral("Вставить"));
    FOpen = action("document-open", QStringLiteral("Открыть"));
    FSaveFile = action("document-save-as", QStringLiteral("Сохранить как"));
    // With text beside the icons, a low-priority action shows its icon alone, which keeps the tool
    // bar short.
    for (QAction* item : {FCut, FCopy, FPaste})
        item->setPriority(QAction::LowPriority);
    layout->addWidget(bar);

    FMemo = new QTextEdit(this);
    FMemo->setObjectName(QStringLiteral("LirMemo"));
    // Pasted formatting is dropped, since the lyrics are stored as plain text and could not keep
    // it.
    FMemo->setAcceptRichText(false);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(FMemo, 1);

    connect(FMemo, &QTextEdit::textChanged, this, [this] {
        if (!FLoading)
            FSave->setEnabled(true);
    });
    connect(FMemo, &QTextEdit::selectionChanged, this, &TKXLyricsPage::UpdateActions);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TKXLyricsPage::UpdateActions);
    connect(FSave, &QAction::triggered, this, &TKXLyricsPage::LirSaveClick);
    connect(FCut, &QAction::triggered, FMemo, &QTextEdit::cut);
    connect(FCopy, &QAction::triggered, FMemo, &QTextEdit::copy);
    connect(FPaste, &QAction::triggered, FMemo, &QTextEdit::paste);
    connect(FOpen, &QAction::triggered, this, [this] { AskAndOpen(false); });
    connect(FSaveFile, &QAction::triggered, this, [this] { AskAndOpen(true); });
    SetLirMonitorItem(nullptr);
}

void TKXLyricsPage::SetLirMonitorItem(TDBFieldID id)
{
    FItem = id;
    const TKXFocusedItemText text = FocusedItemText(FDataBase, id);
    // Both setting the text and centring it emit textChanged. Without the flag, merely following
    // another item would mark its lyrics as edited.
    FLoading = true;
    FMemo->setPlainText(text.Lyrics);
    QTextCursor all(FMemo->document());
    // Alignment belongs to each paragraph, so the whole document is selected to centre every line.
    // It is display only: toPlainText does not carry it.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    FLoading = false;
    FMemo->setEnabled(text.HasItem);
    FCaption->setText(text.LyricsCaption);
    FSave->setEnabled(false);
    FOpen->setEnabled(text.HasItem);
    FSaveFile->setEnabled(text.HasItem);
    // Runs last, because the paste action depends on the memo's enabled state, which was changed
    // above.
    UpdateActions();
}

void TKXLyricsPage::AskAndOpen(bool save)
{
    TKXFileQuery query;
    query.Caption = save ? QStringLiteral("Сохранить как") : QStringLiteral("Открыть");
    query.Filter = QStringLiteral("Текстовые файлы (*.txt)");
    query.Save = save;
    const QStringList files = Questions().ChooseFiles(query);
    if (files.isEmpty())
        return;
    QString path = HostPathOrError(files.first());
    // A name typed without a suffix gets one: "song" becomes "song.txt", while "song.lrc" stays as
    // it is. An empty path is left empty so that the failure test below still sees it.
    if (save && !path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    // An empty path counts as a failure and skips the file work. The message names the file as
    // chosen, not its converted host path.
    if (path.isEmpty() || !(save ? SaveFile(path) : OpenFile(path)))
        ShowMessage((save ? QStringLiteral("Не удалось записать файл %1") : QStringLiteral("Не удалось открыть файл %1"))
                        .arg(files.first()),
                    mtError);
}

// Recomputes the clipboard actions after a change of selection, clipboard or item. Cut and copy
// need selected text; paste needs clipboard text, so a clipboard holding only a picture leaves it
// disabled.
void TKXLyricsPage::UpdateActions()
{
    const bool active = FItem != nullptr;
    const bool selection = active && FMemo->textCursor().hasSelection();
    FCut->setEnabled(selection);
    FCopy->setEnabled(selection);
    FPaste->setEnabled(active && FMemo->isEnabled() && !QGuiApplication::clipboard()->text().isEmpty());
}

void TKXLyricsPage::LirSaveClick()
{
    if (!FItem)
        return;
    FDataBase.SetLirics(FItem, FMemo->toPlainText());
    FSave->setEnabled(false);
}

bool TKXLyricsPage::OpenFile(const QString& path)
{
    QFile file(path);
    if (!FItem || !file.open(QIODevice::ReadOnly))
        return false;
    // The bytes are read as UTF-8, the encoding SaveFile writes. Setting the text enables the save
    // action through textChanged, and the LirSaveClick that follows disables it again.
    FMemo->setPlainText(QString::fromUtf8(file.readAll()));
    LirSaveClick();
    return true;
}

bool TKXLyricsPage::SaveFile(const QString& path)
{
    if (!FItem)
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing file as it was. The lyrics are stored in the catalogue only after
    // the commit has succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(FMemo->toPlainText().toUtf8()) < 0 || !file.commit())
        return false;
    LirSaveClick();
    return true;
}
