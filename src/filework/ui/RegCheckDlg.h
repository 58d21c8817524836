#pragma once
// TRegCheckDlg is the modal progress window "Проверка регистра" of the letter-case check
// (filework/KXLetterCaseCheck.h); it starts the check once it is up and closes itself when
// done.
//
// Thread rules: main thread only.

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;
class TKXDataBase;

class TRegCheckDlg : public QDialog
{
public:
    TRegCheckDlg(TKXDataBase& db, void* document, QWidget* parent = nullptr);

private:
    void Timer1Timer();

    TKXDataBase& FDataBase;
    void* FDocument;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
};

// Shows the window modally and returns its result.
int ShowCaseCheck(TKXDataBase& db, void* document, QWidget* owner = nullptr);
