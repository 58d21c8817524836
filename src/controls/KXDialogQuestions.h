#pragma once
// The question service with dialogs: a message box with the program's Russian button texts,
// a one-line input, and the file dialog for folders and files, each modal over the window
// that is active at the time. The main window installs one (SetQuestions) at start-up.
// Paths go in and come out in the program's path form; the drive table translates them.
//
// Thread rules: main thread only.

#include "util/KXQuestions.h"

#include <memory>

class QMessageBox;
class QWidget;

class TKXDialogQuestions final : public IKXQuestions
{
public:
    TModalResult AskMessage(const TKXMessage& message) override;
    std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<QString> ChooseFolder(const QString& caption, const QString& initialFolder, uint32_t flags) override;
    QStringList ChooseFiles(const TKXFileQuery& query) override;

    // The message box AskMessage shows, not yet shown; each button carries its result in the
    // property "modalResult".
    static std::unique_ptr<QMessageBox> BuildMessageBox(const TKXMessage& message, QWidget* parent);
    // The usual Russian text of a button ("Да", "Отмена", ...).
    static QString ButtonText(TMsgDlgBtn button);
};
