#pragma once
// A question service for tests: it answers from a script, in order, and records every
// question it was asked, so a test checks both what the program asked and what it did with
// the answer. A question the script does not cover fails the test.
// Header-only, shared by every test program.

#include "util/KXQuestions.h"

#include <gtest/gtest.h>

#include <deque>
#include <variant>

class TScriptedQuestions final : public IKXQuestions
{
public:
    using TAnswer = std::variant<TModalResult, std::optional<QString>, QStringList>;

    TScriptedQuestions() : FPrevious(SetQuestions(this)) {}
    ~TScriptedQuestions() override { SetQuestions(FPrevious); }
    TScriptedQuestions(const TScriptedQuestions&) = delete;
    TScriptedQuestions& operator=(const TScriptedQuestions&) = delete;

    void Answer(TAnswer answer) { FScript.push_back(std::move(answer)); }

    // The texts of every question asked, messages and prompts alike, in order.
    QStringList Asked;
    std::vector<TKXMessage> Messages;
    // Of every folder or file choice: the folder or path it starts from, and the flags of a
    // folder choice (0 for files).
    QStringList StartPaths;
    std::vector<uint32_t> FolderFlags;

    TModalResult AskMessage(const TKXMessage& message) override
    {
        Asked << message.Text;
        Messages.push_back(message);
        return Next<TModalResult>(mrNone);
    }
    std::optional<QString> AskText(const QString&, const QString& prompt, const QString&) override
    {
        Asked << prompt;
        return Next<std::optional<QString>>(std::nullopt);
    }
    std::optional<QString> ChooseFolder(const QString& caption, const QString& initialFolder,
                                        uint32_t flags) override
    {
        Asked << caption;
        StartPaths << initialFolder;
        FolderFlags.push_back(flags);
        return Next<std::optional<QString>>(std::nullopt);
    }
    QStringList ChooseFiles(const TKXFileQuery& query) override
    {
        Asked << query.Caption;
        StartPaths << query.InitialPath;
        FolderFlags.push_back(0);
        return Next<QStringList>(QStringList());
    }

private:
    template <typename T>
    T Next(T fallback)
    {
        if (FScript.empty()) {
            ADD_FAILURE() << "unexpected question: " << Asked.constLast().toStdString();
            return fallback;
        }
        TAnswer answer = std::move(FScript.front());
        FScript.pop_front();
        if (!std::holds_alternative<T>(answer)) {
            ADD_FAILURE() << "the script answers another kind of question: " << Asked.constLast().toStdString();
            return fallback;
        }
        return std::get<T>(std::move(answer));
    }

    IKXQuestions* FPrevious;
    std::deque<TAnswer> FScript;
};
