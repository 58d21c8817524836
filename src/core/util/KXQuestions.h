#pragma once
// The question service: every question and message the program puts to the user (a message
// with buttons, a line of text to type, a folder or a file to choose) goes through one object.
// The main window installs the one that shows dialogs; tests install one that answers from a
// script; with none installed a question takes its default answer at once, so no code path
// ever waits on a dialog nobody sees. Engine code asks through it without knowing widgets;
// the dialog is placed over the window that is active at the time.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>

// The kind of a message, which decides its icon and the window caption it gets by default.
enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, as a set of bits.
enum TMsgDlgBtn : uint32_t {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbClose = 1u << 10
};
using TMsgDlgButtons = uint32_t;

// What a modal question answers: the button pressed, or mrNone when it was closed otherwise.
enum TModalResult : int32_t {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrClose = 8, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

// The result a button gives, and the button that gives a result.
TModalResult ModalResultOf(TMsgDlgBtn button);

struct TKXMessage
{
    QString Text;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons = mbOK;
    TMsgDlgBtn DefaultButton = mbOK; // also the answer when nobody can be asked
    QString Caption;                 // empty: the caption of the message type
    // A button's own text in place of its usual one (mbCancel as "Завершить").
    std::map<TMsgDlgBtn, QString> ButtonTexts;
    // The button that Esc and the window's close box press; unset: the first of Cancel, No,
    // OK, Close and Abort that the message has.
    std::optional<TMsgDlgBtn> EscapeButton;
    // A question about one control: its screen rectangle, where a window may show the
    // question as a balloon pointing at it (empty: an ordinary message box), and where the
    // pointer's tip stands from the control's left edge and off its top or bottom edge.
    QRect PointAt;
    QPoint PointOffset;
};

// Choosing a file: an open or a save dialog with filters in Qt's form
// ("Каталог (*.dkb);;Все файлы (*)").
struct TKXFileQuery
{
    QString Caption;
    QString InitialPath;
    QString Filter;
    bool Save = false;
    bool Multiple = false; // an open dialog that takes several files
    bool ConfirmOverwrite = true;
};

// Flags of ChooseFolder.
enum TKXFolderFlag : uint32_t { kxfoAllowCreate = 1u << 0 };

class IKXQuestions
{
public:
    virtual ~IKXQuestions() = default;
    virtual TModalResult AskMessage(const TKXMessage& message) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                           const QString& value) = 0;
    // A folder in the program's path form, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseFolder(const QString& caption, const QString& initialFolder,
                                                uint32_t flags) = 0;
    // Chosen files (one unless the query allows more), empty when the user cancelled.
    virtual QStringList ChooseFiles(const TKXFileQuery& query) = 0;
};

// The service in use: the installed one, or the one that gives default answers.
IKXQuestions& Questions();
// Installs a service (nullptr: back to default answers); the caller keeps ownership.
// Returns the previous one. Called on the main thread.
IKXQuestions* SetQuestions(IKXQuestions* questions);

// Short forms for the usual cases.
TModalResult AskMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        TMsgDlgBtn defaultButton);
void ShowMessage(const QString& text, TMsgDlgType type = mtInformation);
// Yes or No, with Yes as the default answer.
bool AskYesNo(const QString& text);
// The Russian caption of a message type ("Предупреждение", "Ошибка", ...).
QString MessageCaption(TMsgDlgType type);
