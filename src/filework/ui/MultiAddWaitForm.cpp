/*
 * Asks the user to put a disc into a drive and supplies that prompt, along with the add run, to
 * the adding of several discs. The form waits in a modal loop that ends by a button, by a drive
 * arrival or by the application quitting, and each of these goes through one handler that stores
 * the answer and closes the form. The host makes a new form for every prompt.
 */
#include "filework/ui/MultiAddWaitForm.h"

#include "controls/KXIconTheme.h"
#include "discs/KXDriveManager.h"
#include "filework/ui/KXUpdateStarters.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMultiAddWaitForm::TMultiAddWaitForm(const QString& driveRoot, QWidget* parent)
    : QDialog(parent), Label1(new QLabel(QStringLiteral("Вставте диск в устройство %1").arg(driveRoot), this)),
      OkButton(new QPushButton(QStringLiteral("Ok"), this)), AbortButton(new QPushButton(QStringLiteral("Завершить"), this)),
      SkipButton(new QPushButton(QStringLiteral("Пропустить"), this))
{
    setWindowTitle(QStringLiteral("Вставка диска"));
    setWindowIcon(ThemeIcon(QStringLiteral("media-optical")));
    auto* icon = new QLabel(this);
    icon->setPixmap(ThemeIcon(QStringLiteral("media-optical")).pixmap(48, 48));
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(Label1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(SkipButton);
    buttons->addWidget(AbortButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    OkButton->setDefault(true);

    const auto answer = [this](TMultiAddWaitAnswer value) {
        // The answer is stored before done() ends the modal loop, because Ask() returns this field
        // and not the dialog's result code.
        FAnswer = value;
        done(value == mwOk ? QDialog::Accepted : QDialog::Rejected);
    };
    connect(OkButton, &QPushButton::clicked, this, [answer] { answer(mwOk); });
    connect(AbortButton, &QPushButton::clicked, this, [answer] { answer(mwAbort); });
    connect(SkipButton, &QPushButton::clicked, this, [answer] { answer(mwSkip); });
    // Without this, the modal loop could hold up the application's exit.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [answer] { answer(mwAbort); });
    FDriveNotification = std::make_unique<TDriveNotification>();
    FDriveNotification->OnArrival = [this, answer](TDriveNotification*, QChar) {
        // Queued, so the form closes from its own event loop after the notification's callback has
        // returned; the call is dropped if the form is gone by then.
        QMetaObject::invokeMethod(this, [answer] { answer(mwOk); }, Qt::QueuedConnection);
    };
    // Events are switched on last, when the handler is already in place.
    FDriveNotification->SetEventsEnabled(true);
}

TMultiAddWaitForm::~TMultiAddWaitForm() = default;

TMultiAddWaitAnswer TMultiAddWaitForm::Ask()
{
    FAnswer = mwAbort; // the close box ends the run, as "Завершить" does
    exec();
    return FAnswer;
}

TMultiAddWaitAnswer TKXMultiDiscAddHost::PromptInsertDisc(const QString& driveRoot)
{
    TMultiAddWaitForm form(driveRoot);
    return form.Ask();
}

TDBAddFilesThread* TKXMultiDiscAddHost::CreateDiscAddRun(TCustomKXDataSet* dataSet)
{
    // The leading :: picks the free function; without it the method would call itself endlessly.
    return ::CreateDiscAddRun(dataSet);
}

TCDAddThread* StartMultiDiscAddRun(TCustomKXDataSet* dataSet, const QStringList& drives, bool needEjectDrive,
                                   const QString& shablon, const QString& filterName)
{
    // Static, so the host outlives this call and is shared by all runs.
    static TKXMultiDiscAddHost host;
    return StartMultiDiscAdd(host, dataSet, drives, needEjectDrive, shablon, filterName);
}
