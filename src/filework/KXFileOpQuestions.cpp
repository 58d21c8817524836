/*
 * Turns the questions a file operation raises into message windows and maps the pressed button to
 * an answer for the run. A collision answer carries the action, the full new path when renaming,
 * and whether it holds for later files too. A rename splits the existing path so that the user
 * edits the base name alone, then joins the parts again. Nothing is kept between calls.
 */
#include "filework/KXFileOpQuestions.h"

#include "util/KXQuestions.h"

namespace {

const char ProgramCaption[] = "Korvex";

// The name's folder (with its backslash), its base name and its extension (with its dot).
struct TNameParts
{
    QString Folder, Base, Ext;
};

TNameParts SplitName(const QString& path)
{
    // Without a separator the index is -1, so the folder is empty and the name is the whole path.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must follow at least one character: a.tar.gz splits into a.tar and .gz, while
    // .profile is all base name.
    return dot > 0 ? TNameParts{path.left(slash + 1), name.left(dot), name.mid(dot)}
                   : TNameParts{path.left(slash + 1), name, QString()};
}

} // namespace

TColisionAnswer TKXFileOpQuestions::FileNameColision(const QString& existingName, const QString& sourceName)
{
    TKXMessage message;
    // Both names go in with one arg call, so a %2 inside the first name is not taken for a
    // placeholder.
    message.Text = QStringLiteral("Заменить файл:\r\n%1\r\nНа:\r\n%2").arg(existingName, sourceName);
    message.Type = mtWarning;
    message.Caption = QString::fromLatin1(ProgramCaption);
    message.Buttons = mbYes | mbYesToAll | mbRetry | mbIgnore | mbNoToAll | mbCancel;
    message.DefaultButton = mbIgnore;
    message.EscapeButton = mbIgnore;
    message.ButtonTexts = {{mbYes, QStringLiteral("Заменить")},      {mbYesToAll, QStringLiteral("Заменить все")},
                           {mbRetry, QStringLiteral("Переименовать")}, {mbIgnore, QStringLiteral("Пропустить")},
                           {mbNoToAll, QStringLiteral("Пропустить все")}, {mbCancel, QStringLiteral("Отмена")}};
    for (;;) {
        switch (Questions().AskMessage(message)) {
        case mrYes: return {crReplace, QString(), false};
        case mrYesToAll: return {crReplace, QString(), true};
        case mrNoToAll: return {crSkip, QString(), true};
        case mrCancel: return {crCancel, QString(), false};
        case mrRetry: {
            const TNameParts parts = SplitName(existingName);
            const std::optional<QString> typed = Questions().AskText(
                QStringLiteral("Переименование"), QStringLiteral("Введите новое имя файла"), parts.Base);
            // For D:\m\a.mp3 and a typed b the answer is D:\m\b.mp3.
            if (typed)
                return {crRename, parts.Folder + *typed + parts.Ext, false};
            break; // the collision is asked again
        }
        default: return {crSkip, QString(), false}; // "Пропустить", or the window closed
        }
    }
}

bool TKXFileOpQuestions::RetryAfterError(uint32_t, const QString& errorText)
{
    TKXMessage message;
    message.Text = errorText + QStringLiteral("\r\nПовторить попытку?");
    message.Type = mtWarning;
    message.Caption = QString::fromLatin1(ProgramCaption);
    message.Buttons = mbYes | mbNo;
    message.DefaultButton = mbNo;
    // Any result other than mrYes means no further attempt.
    return Questions().AskMessage(message) == mrYes;
}
