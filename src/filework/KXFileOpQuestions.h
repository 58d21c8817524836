#pragma once
// The questions of a file operation asked through the question service (util/KXQuestions.h):
// what a run uses when its caller brings no questions of its own.
//
// A name collision is a message (caption "Korvex") with the buttons "Заменить", "Заменить все",
// "Переименовать", "Пропустить" (the default, also Esc), "Пропустить все" and "Отмена";
// "Переименовать" asks for the new name ("Переименование", "Введите новое имя файла", the existing name
// without folder and extension), which keeps the existing name's folder and extension; a
// cancelled rename asks the collision again. An error asks "<system text>\r\nПовторить
// попытку?" with Yes and No (No the default). With no window to ask, a collision skips the
// file and an error is not tried again.
//
// Thread rules: main thread only (the run calls it there).

#include "filework/KXFileOperationRun.h"

class TKXFileOpQuestions final : public IKXFileOpQuestions
{
public:
    TColisionAnswer FileNameColision(const QString& existingName, const QString& sourceName) override;
    bool RetryAfterError(uint32_t errorCode, const QString& errorText) override;
};
