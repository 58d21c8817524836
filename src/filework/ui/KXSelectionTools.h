#pragma once
// IKXSelectionTools: what the selection tool dialogs ask of the control they serve (the
// catalogue list implements it): each operation works over the control's selected rows (and,
// in its editing mode, its selected columns), inside one catalogue update, and records one
// undo step when anything changed.
//
// Thread rules: main thread only.

#include "items/KXFields.h"

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

class IKXSelectionTools
{
public:
    virtual ~IKXSelectionTools() = default;
    // The window the dialogs belong to.
    virtual QWidget* ToolsWidget() = 0;
    // Each text through ChangeCase with every mode in order; step "Изменение регистра".
    virtual void ProcessStringInSelection(const std::vector<uint8_t>& modes) = 0;
    // Step "Поиск и замена".
    virtual void StringCut(int leftCut, int rightCut, bool doTrim) = 0;
    // Step "Автозаполнение полей базы данных".
    virtual void AutoFill(const TFieldSet& fields, bool removeSpaces) = 0;
    // Step "Вставка значений по шаблону".
    virtual void FormatPaste(const QString& fmtString, int startValue, int zeroCount) = 0;
};
