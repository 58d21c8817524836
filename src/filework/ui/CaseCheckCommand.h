#pragma once
// The main window's command "Привести регистр имен файлов в базе данных в соответствие с ФС"
// (database menu, sub-menu "Специальное"): runs the letter-case check in its progress window
// (RegCheckDlg.h) over the document's catalogue.
//
// Thread rules: main thread only.

#include <QString>

#include <functional>

class QAction;
class QObject;
class QWidget;
class TCustomKXDataSet;

QString CaseCheckCommandCaption();
// The command; document() gives the document the command acts on (nil: it does nothing), and
// documentTag is what the check broadcasts as the document (Data1 of reason 25).
QAction* CreateCaseCheckAction(QObject* parent, std::function<TCustomKXDataSet*()> document,
                               std::function<void*()> documentTag = {}, QWidget* owner = nullptr);
// Runs the check now; returns the window's result.
int RunCaseCheckCommand(TCustomKXDataSet& document, void* documentTag, QWidget* owner);
