/*
 * Puts a modal question about a removable disc and leaves the user's choice as flags in the
 * TKXMultiQueryParam the caller passes in. QueryDiskName and QueryInsertDisc each build a dialog
 * on the stack, hand it to RunQuestion and return once its event loop has ended. AnswerDiscQuery
 * picks between them by the reason code and writes a typed name back into the query's data. A
 * plain Ok sets no flag, so a caller tells the outcomes apart by the flags. The dialog keeps a
 * pointer to them, so they must outlive it.
 */
#include "filework/ui/KXQueryDlg.h"

#include "catalogue/KXDataBase.h"
#include "controls/KXIconTheme.h"
#include "discs/KXDriveManager.h"
#include "util/BroxShellUtils.h"
#include "util/KXQuestions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TKXQueryDlg::TKXQueryDlg(TKXMultiQueryParam& answers, TKXDataBase* db, QWidget* owner)
    : QDialog(owner), Icon(new QLabel(this)), Label(new QLabel(this)), Edit(new QLineEdit(this)),
      CancelButton(new QPushButton(QStringLiteral("Отмена"), this)), OkButton(new QPushButton(QStringLiteral("Ok"), this)),
      SkipAllButton(new QPushButton(QStringLiteral("Пропустить все"), this)),
      SkipButton(new QPushButton(QStringLiteral("Пропустить"), this)), FMultiQueryParam(&answers), FDataBase(db)
{
    Icon->setPixmap(ThemeIcon(QStringLiteral("dialog-warning")).pixmap(32, 32));
    Icon->setAlignment(Qt::AlignCenter);
    Label->setWordWrap(true);
    Label->setMinimumHeight(32);
    OkButton->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(Icon, 0, 0, Qt::AlignVCenter);
    grid->addWidget(Label, 0, 1);
    grid->addWidget(Edit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {OkButton, SkipButton, SkipAllButton, CancelButton})
        buttons->addWidget(button);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setMinimumWidth(4 * 100 + 30);

    connect(OkButton, &QPushButton::clicked, this, &TKXQueryDlg::OkClick);
    // Ends with done() and not reject(): the override of reject() below also sets AbortAction,
    // which would turn a skip into an abort. The same holds for the skip-all button.
    connect(SkipButton, &QPushButton::clicked, this, [this] {
        FMultiQueryParam->SkipCurrent = true;
        done(QDialog::Rejected);
    });
    connect(SkipAllButton, &QPushButton::clicked, this, [this] {
        FMultiQueryParam->SkipAll = true;
        done(QDialog::Rejected);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        FMultiQueryParam->AbortAction = true;
        done(QDialog::Rejected);
    });
}

TKXQueryDlg::~TKXQueryDlg() = default;

void TKXQueryDlg::SetPromt(const QString& text)
{
    Label->setText(text);
    adjustSize();
}

QString TKXQueryDlg::Promt() const
{
    return Label->text();
}

void TKXQueryDlg::HideNameEdit()
{
    Edit->hide();
    adjustSize();
}

void TKXQueryDlg::WatchDrives()
{
    DriveNotification = std::make_unique<TDriveNotification>();
    DriveNotification->OnArrival = [this](TDriveNotification*, QChar) {
        // The press of Ok is queued, so the dialog closes only after the arrival handler has
        // returned. With the dialog as context, a call still waiting when it is destroyed is
        // dropped.
        QMetaObject::invokeMethod(this, [this] { OkClick(); }, Qt::QueuedConnection);
    };
    DriveNotification->SetEventsEnabled(true);
}

void TKXQueryDlg::OkClick()
{
    const TKXMultiQueryParam& answers = *FMultiQueryParam;
    const bool answered = answers.SkipCurrent || answers.SkipAll || answers.AbortAction;
    // The name is checked only while the edit shows. HideNameEdit therefore takes the insert
    // question past this block, and a null database skips the check too.
    if (Edit->isVisible() && !answered && FDataBase) {
        QString freeName;
        if (!FDataBase->IsValidDiskName(Edit->text(), freeName)) {
            TKXMessage message;
            message.Text = QStringLiteral("Диск с таким именем уже есть в базе данных\r\nИспользовать имя \"%1\"?").arg(freeName);
            message.Caption = QStringLiteral("Совпадение имени диска.");
            message.Type = mtConfirmation;
            message.Buttons = mbYes | mbNo;
            message.DefaultButton = mbNo;
            // Any answer but Yes returns before done(), so the dialog stays open with the typed
            // text for another try.
            if (Questions().AskMessage(message) != mrYes)
                return;
            // QueryDiskName returns the edit's text, so the free name has to be in it before the
            // dialog closes.
            Edit->setText(freeName);
        }
    }
    done(QDialog::Accepted);
}

void TKXQueryDlg::closeEvent(QCloseEvent* event)
{
    // The result stays at Rejected until done(Accepted), so closing an unanswered window counts as
    // an abort.
    if (result() != QDialog::Accepted)
        FMultiQueryParam->AbortAction = true;
    QDialog::closeEvent(event);
}

void TKXQueryDlg::reject()
{
    // Escape reaches a QDialog through this method, so it aborts just as the cancel button does.
    FMultiQueryParam->AbortAction = true;
    QDialog::reject();
}

namespace {

// Shows the question over the owner (kept on the screen) and waits for an answer; the
// program's end aborts it.
void RunQuestion(TKXQueryDlg& dialog, QWidget* owner, TKXMultiQueryParam& answers)
{
    if (owner) {
        owner->activateWindow();
        dialog.adjustSize();
        QRect frame(QPoint(0, 0), dialog.size());
        frame.moveCenter(owner->frameGeometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect area = screen->availableGeometry();
            // The right and bottom edges are pulled in first and the left and top last, so a
            // dialog larger than the screen keeps its top left corner in view. For example, a
            // frame 430 wide whose right edge falls at 2114 on a screen ending at 1919 moves back
            // to 1919, and its left edge becomes 1490.
            frame.moveRight(std::min(frame.right(), area.right()));
            frame.moveBottom(std::min(frame.bottom(), area.bottom()));
            frame.moveLeft(std::max(frame.left(), area.left()));
            frame.moveTop(std::max(frame.top(), area.top()));
        }
        dialog.move(frame.topLeft());
    }
    QPointer<TKXQueryDlg> guard(&dialog);
    // The flag is set before done() ends the loop, so the caller finds an abort as soon as exec()
    // returns. The handler holds references to locals of this function, hence the disconnect right
    // after the loop.
    const auto quitting = QObject::connect(qApp, &QCoreApplication::aboutToQuit, &dialog, [&] {
        answers.AbortAction = true;
        if (guard)
            guard->done(QDialog::Rejected);
    });
    dialog.exec();
    QObject::disconnect(quitting);
    if (owner)
        owner->activateWindow();
}

QString DriveText(const QString& drivePath)
{
    // The path must not be empty, which QueryDiskName checks before it comes here. For "e:\Music"
    // and a volume label "TRIP" the text is "E (TRIP)".
    const QChar letter = drivePath.at(0).toUpper();
    return QStringLiteral("%1 (%2)").arg(letter).arg(DriveVolumeLabel(letter));
}

} // namespace

QString QueryDiskName(QWidget* owner, const QString& drivePath, TKXMultiQueryParam& answers, TKXDataBase* db)
{
    // This return leaves the flags untouched, so an empty name without a flag can also mean that
    // no question was put.
    if (drivePath.isEmpty())
        return QString();
    TKXQueryDlg dialog(answers, db, owner);
    dialog.setWindowTitle(QStringLiteral("Ввод имени диска"));
    dialog.Edit->setText(DriveVolumeLabel(drivePath.at(0)));
    dialog.SetPromt(QStringLiteral("Вы добавляете файл со съёмного диска %1.\r\nДля нормальной работы программы требуется ввести "
                                   "имя диска. Данное имя будет идентифицировать добавленный диск в базе данных.")
                        .arg(DriveText(drivePath)));
    RunQuestion(dialog, owner, answers);
    return dialog.Edit->text();
}

void QueryInsertDisc(QWidget* owner, const QString& discText, TKXMultiQueryParam& answers, uint32_t, TKXDataBase* db)
{
    TKXQueryDlg dialog(answers, db, owner);
    dialog.setWindowTitle(QStringLiteral("Вставка диска"));
    dialog.HideNameEdit();
    dialog.SetPromt(QStringLiteral("Файл находится на съёмном диске %1.\r\nВставте диск и нажмите Ok для продолжения.").arg(discText));
    dialog.WatchDrives();
    RunQuestion(dialog, owner, answers);
}

bool AnswerDiscQuery(uint32_t reason, void* data, TKXMultiQueryParam& answers, TKXDataBase* db, QWidget* mainWindow)
{
    const auto ownerOf = [mainWindow](void* owner) {
        // The void pointer is read back as a QObject, so it must have been stored as one, not as a
        // QWidget. A null owner, or a widget that is not a window, falls back to mainWindow.
        auto* widget = qobject_cast<QWidget*>(static_cast<QObject*>(owner));
        return widget && widget->isWindow() ? widget : mainWindow;
    };
    if (reason == kxqNameNewDisc) {
        auto& query = *static_cast<TDiskNameQueryData*>(data);
        // DiskName works in both directions: it brings the drive path in and takes the typed name
        // out. The reason alone decides which struct the data is cast to, so the two must match.
        query.DiskName = QueryDiskName(ownerOf(query.Owner), query.DiskName, answers, db);
        return true;
    }
    if (reason == kxqInsertDisc) {
        auto& query = *static_cast<TDiskQueryData*>(data);
        QueryInsertDisc(ownerOf(query.Owner), query.DiskName, answers, query.DiskSN, db);
        return true;
    }
    return false;
}
