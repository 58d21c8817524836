/*
 * Forwards the selection tool dialogs' operations unchanged to one list, through an adapter that
 * Of finds among the list's children or creates there.
 */
#include "mainwindow/commands/KXListSelectionTools.h"

#include "views/list/KXList.h"

TKXListSelectionTools::TKXListSelectionTools(TKXList& list) : QObject(&list), FList(list)
{
    setObjectName(QStringLiteral("KXListSelectionTools"));
}

TKXListSelectionTools& TKXListSelectionTools::Of(TKXList& list)
{
    // The class has no Q_OBJECT macro, so qobject_cast cannot be used here. Searching first keeps
    // repeated calls from adding a second adapter to the same list.
    for (QObject* child : list.children())
        if (auto* tools = dynamic_cast<TKXListSelectionTools*>(child))
            return *tools;
    return *new TKXListSelectionTools(list);
}

QWidget* TKXListSelectionTools::ToolsWidget() { return FList.window(); }

void TKXListSelectionTools::ProcessStringInSelection(const std::vector<uint8_t>& modes)
{
    FList.ProcessStringInSelection(modes);
}

void TKXListSelectionTools::StringCut(int leftCut, int rightCut, bool doTrim)
{
    FList.StringCut(leftCut, rightCut, doTrim);
}

void TKXListSelectionTools::AutoFill(const TFieldSet& fields, bool removeSpaces)
{
    FList.AutoFill(fields, removeSpaces);
}

void TKXListSelectionTools::FormatPaste(const QString& fmtString, int startValue, int zeroCount)
{
    FList.FormatPaste(fmtString, startValue, zeroCount);
}
