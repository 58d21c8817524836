#pragma once
// The selection tool dialogs' view of a catalogue list: each operation goes to the list's own
// editor-mode operation. One adapter per list, a child of the list, so it lives as long as
// the list and the dialogs that hold it.
//
// Thread rules: main thread only.

#include "filework/ui/KXSelectionTools.h"

#include <QObject>
#include <QPointer>

class TKXList;

class TKXListSelectionTools final : public QObject, public IKXSelectionTools
{
public:
    // The list's adapter, made on first use.
    static TKXListSelectionTools& Of(TKXList& list);

    QWidget* ToolsWidget() override;
    void ProcessStringInSelection(const std::vector<uint8_t>& modes) override;
    void StringCut(int leftCut, int rightCut, bool doTrim) override;
    void AutoFill(const TFieldSet& fields, bool removeSpaces) override;
    void FormatPaste(const QString& fmtString, int startValue, int zeroCount) override;

private:
    explicit TKXListSelectionTools(TKXList& list);
    TKXList& FList;
};
