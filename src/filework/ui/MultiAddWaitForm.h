#pragma once
// TMultiAddWaitForm "Вставка диска": the prompt of a multi-disc run between two discs. It
// answers "Ok", "Завершить" or "Пропустить", and "Ok" by itself when a volume arrives; the
// program's end answers "Завершить".
//
// TKXMultiDiscAddHost gives the multi-disc run this prompt, the add slot with its progress
// window (KXUpdateStarters.h) and the tray.
//
// Thread rules: main thread only.

#include "filework/KXMultiDiscAddRun.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class TDriveNotification;

class TMultiAddWaitForm final : public QDialog
{
public:
    explicit TMultiAddWaitForm(const QString& driveRoot, QWidget* parent = nullptr);
    ~TMultiAddWaitForm() override;

    // Shows the prompt modally.
    TMultiAddWaitAnswer Ask();

    QLabel* Label1;
    QPushButton* OkButton;
    QPushButton* AbortButton;
    QPushButton* SkipButton;

private:
    TMultiAddWaitAnswer FAnswer = mwAbort;
    std::unique_ptr<TDriveNotification> FDriveNotification;
};

class TKXMultiDiscAddHost : public IMultiDiscAddHost
{
public:
    TMultiAddWaitAnswer PromptInsertDisc(const QString& driveRoot) override;
    TDBAddFilesThread* CreateDiscAddRun(TCustomKXDataSet* dataSet) override;
};

// The add dialog's entry: a multi-disc run over the drive roots with the program's host.
TCDAddThread* StartMultiDiscAddRun(TCustomKXDataSet* dataSet, const QStringList& drives, bool needEjectDrive,
                                   const QString& shablon, const QString& filterName);
