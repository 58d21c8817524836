#pragma once
// TKXQueryDlg: the question a run puts when it meets a removable disc: the name of a disc seen
// for the first time ("Ввод имени диска"), or the disc to insert ("Вставка диска", which closes
// as "Ok" by itself when a volume arrives). Its buttons answer in the caller's
// TKXMultiQueryParam: "Пропустить" skips this file, "Пропустить все" every further one,
// "Отмена" aborts; closing the window counts as "Отмена", and so does the program's end.
// A name that another disc uses is never taken silently: the user takes the proposed free
// name (a question through the question service) or stays in the dialog.
//
// Thread rules: main thread only.

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TDriveNotification;
class TKXDataBase;
struct TKXMultiQueryParam;

class TKXQueryDlg final : public QDialog
{
public:
    TKXQueryDlg(TKXMultiQueryParam& answers, TKXDataBase* db, QWidget* owner);
    ~TKXQueryDlg() override;

    void SetPromt(const QString& text);
    QString Promt() const;
    // Hides the name edit (the insert question).
    void HideNameEdit();
    // A volume arriving presses "Ok".
    void WatchDrives();

    QLabel* Icon;
    QLabel* Label;
    QLineEdit* Edit;
    QPushButton* CancelButton;
    QPushButton* OkButton;
    QPushButton* SkipAllButton;
    QPushButton* SkipButton;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void OkClick();

    TKXMultiQueryParam* FMultiQueryParam;
    TKXDataBase* FDataBase;
    std::unique_ptr<TDriveNotification> DriveNotification;
};

// Asks for the name of the removable disc that holds drivePath (its first character is the
// drive letter); the edit starts with the volume label. Returns the edit's text whatever
// ended the dialog; the answers tell the caller what the user chose. Empty path: no question.
QString QueryDiskName(QWidget* owner, const QString& drivePath, TKXMultiQueryParam& answers, TKXDataBase* db);
// Asks the user to insert the disc named by discText; returns when the user answered or a
// volume arrived.
void QueryInsertDisc(QWidget* owner, const QString& discText, TKXMultiQueryParam& answers, uint32_t discSerial,
                     TKXDataBase* db);

// The main window's answer to the catalogue's disc questions (reasons 1 and 2; other reasons
// are left alone and answer false): asks over the query's owner (a QObject, as the runs and
// the file operations put it) when it is a window, else over mainWindow.
bool AnswerDiscQuery(uint32_t reason, void* data, TKXMultiQueryParam& answers, TKXDataBase* db, QWidget* mainWindow);
