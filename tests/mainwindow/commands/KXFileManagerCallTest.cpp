/*
 * Checks which program and arguments are used to show a file in the user's file manager. Each case
 * pairs settings with the expected call, and an empty call means that the desktop's own manager is
 * used.
 */
#include "mainwindow/commands/KXFileManagerCall.h"

#include <gtest/gtest.h>

namespace {

TEST(KXFileManagerCallTest, TheUsersProgramGetsThePathsAsArgumentsOfTheirOwn)
{
    // Quotes, a semicolon and spaces would split or end the path if it went through a shell line.
    // It must arrive whole as one argument.
    const QString file = QStringLiteral("/музыка/Кино \"Группа крови\"; rm -rf ~.mp3");
    struct TCase
    {
        const char* Name;
        TKXFileManagerSettings Settings;
        TKXFileManagerCall Call;
    };
    // A program name of blanks counts as none. The third case has a folder for the other panel but
    // the switch for it off, so only the file is passed; the fourth turns the switch on and gets
    // both.
    const TCase cases[] = {
        {"the desktop's own by default", {}, {}},
        {"switched on without a program", {true, QStringLiteral("  "), false, {}}, {}},
        {"the program with the file", {true, QStringLiteral("/usr/bin/doublecmd"), false, QStringLiteral("/tmp")},
         {QStringLiteral("/usr/bin/doublecmd"), {file}}},
        {"and the other panel", {true, QStringLiteral("/usr/bin/doublecmd"), true, QStringLiteral("/home/музыка")},
         {QStringLiteral("/usr/bin/doublecmd"), {file, QStringLiteral("/home/музыка")}}},
    };
    for (const TCase& c : cases) {
        const TKXFileManagerCall call = FileManagerCall(c.Settings, file);
        EXPECT_EQ(call.Program, c.Call.Program) << c.Name;
        EXPECT_EQ(call.Arguments, c.Call.Arguments) << c.Name;
    }
}

} // namespace
