/*
 * Sends each question to one replaceable object. The short forms pack their arguments into a
 * TKXMessage, and Questions() picks the receiver at the moment of the call: the object last given
 * to SetQuestions or, while that pointer is null, a built-in one that logs the question and
 * returns without waiting. That one answers a message with its default button, turned into a modal
 * result, and the text, folder and file questions as if cancelled.
 */
#include "util/KXQuestions.h"

#include "util/LogFile.h"

namespace {

// Answers every question at once with its default, and leaves a trace of it.
class TDefaultAnswers final : public IKXQuestions
{
public:
    TModalResult AskMessage(const TKXMessage& message) override
    {
        LogTrace(QStringLiteral("вопрос без окна, ответ по умолчанию: ") + message.Text);
        return ModalResultOf(message.DefaultButton);
    }
    std::optional<QString> AskText(const QString&, const QString& prompt, const QString&) override
    {
        LogTrace(QStringLiteral("ввод без окна отменён: ") + prompt);
        return std::nullopt;
    }
    std::optional<QString> ChooseFolder(const QString& caption, const QString&, uint32_t) override
    {
        LogTrace(QStringLiteral("выбор папки без окна отменён: ") + caption);
        return std::nullopt;
    }
    QStringList ChooseFiles(const TKXFileQuery& query) override
    {
        LogTrace(QStringLiteral("выбор файла без окна отменён: ") + query.Caption);
        return {};
    }
};

TDefaultAnswers DefaultAnswers;
IKXQuestions* Installed = nullptr;

} // namespace

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbClose: return mrClose;
    }
    // A value that is not exactly one known button ends here: 0, or a set such as mbYes | mbNo
    // (3).
    return mrNone;
}

IKXQuestions& Questions()
{
    return Installed ? *Installed : static_cast<IKXQuestions&>(DefaultAnswers);
}

// Only the pointer is kept, so the object must outlive its installation. A caller can pass the
// returned value back in to restore what was there before.
IKXQuestions* SetQuestions(IKXQuestions* questions)
{
    IKXQuestions* previous = Installed;
    Installed = questions;
    return previous;
}

TModalResult AskMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        TMsgDlgBtn defaultButton)
{
    // The fields are filled by position, so a change to the order of TKXMessage's members must be
    // matched here.
    return Questions().AskMessage(TKXMessage{text, type, buttons, defaultButton, QString(), {}, std::nullopt, QRect(), QPoint()});
}

void ShowMessage(const QString& text, TMsgDlgType type)
{
    AskMessage(text, type, mbOK, mbOK);
}

bool AskYesNo(const QString& text)
{
    // Closing the box without a button (mrNone) counts as No; with no service installed mbYes
    // becomes mrYes and the result is true.
    return AskMessage(text, mtConfirmation, mbYes | mbNo, mbYes) == mrYes;
}

QString MessageCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Предупреждение");
    case mtError: return QStringLiteral("Ошибка");
    case mtInformation: return QStringLiteral("Информация");
    case mtConfirmation: return QStringLiteral("Подтверждение");
    case mtCustom: break;
    }
    return QStringLiteral("Korvex");
}
