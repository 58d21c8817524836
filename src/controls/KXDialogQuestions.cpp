/*
 * Asks the user questions through modal Qt dialogs and turns the outcome into the program's own
 * values. A message either goes to ExecRgnMessage, when it names a place to point at, or becomes a
 * QMessageBox whose buttons carry their results as a property that is read back after the click.
 * File and folder questions share one preparation and one way to set the starting place. Program
 * paths become host paths before Qt sees them, and the chosen ones are turned back before they are
 * returned.
 */
#include "controls/KXDialogQuestions.h"

#include "controls/HSDialogs.h"
#include "platform/DriveTable.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// BuildMessageBox writes this property and AskMessage reads it, so both must use the same name; a
// button without it would read as 0.
const char ResultProperty[] = "modalResult";

// The buttons in the order a message shows them, with the part each plays.
struct TButtonKind
{
    TMsgDlgBtn Button;
    // Qt groups the buttons of a box by role, following the platform's button layout.
    QMessageBox::ButtonRole Role;
};
// BuildMessageBox creates buttons only from these rows, so a new button bit needs a row here as
// well as a text in ButtonText.
const TButtonKind ButtonKinds[] = {
    {mbYes, QMessageBox::YesRole},         {mbNo, QMessageBox::NoRole},
    {mbOK, QMessageBox::AcceptRole},       {mbCancel, QMessageBox::RejectRole},
    {mbAbort, QMessageBox::RejectRole},    {mbRetry, QMessageBox::AcceptRole},
    {mbIgnore, QMessageBox::AcceptRole},   {mbAll, QMessageBox::YesRole},
    {mbNoToAll, QMessageBox::NoRole},      {mbYesToAll, QMessageBox::YesRole},
    {mbClose, QMessageBox::RejectRole},
};
// The button Esc and the close box press: the first of these the message has.
const TMsgDlgBtn EscapeOrder[] = {mbCancel, mbNo, mbOK, mbClose, mbAbort};

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// Null when no window of the program is active; the dialog then has no parent.
QWidget* ActiveWindow()
{
    return QApplication::activeWindow();
}

// An empty path stays empty without asking the drive table, which lets StartAt recognise that no
// start was given.
QString HostPath(const QString& programPath)
{
    return programPath.isEmpty() ? QString() : TDriveTable::Current().ToHostPath(programPath);
}

QString ProgramPath(const QString& hostPath)
{
    return TDriveTable::Current().ToWindowsPath(hostPath);
}

// A dialog of our own rather than the desktop's, so every desktop shows the same one with
// Russian texts.
void PrepareFileDialog(QFileDialog& dialog, const QString& acceptText)
{
    // Set before the labels, because Qt wants this option chosen before other properties of the
    // dialog are changed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, acceptText);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
}

// Starts the dialog at a folder, or at a file's folder with the file selected.
void StartAt(QFileDialog& dialog, const QString& programPath)
{
    const QString host = HostPath(programPath);
    if (host.isEmpty())
        return;
    const QFileInfo info(host);
    // A path that does not exist is not a folder either, so it takes the other branch: its parent
    // opens with the last part as the file name. This lets a save dialog propose a new name.
    if (info.isDir()) {
        dialog.setDirectory(host);
    } else {
        dialog.setDirectory(info.absolutePath());
        // The bare name is looked up in the dialog's current folder, so the folder has to be set
        // first.
        dialog.selectFile(info.fileName());
    }
}

} // namespace

QString TKXDialogQuestions::ButtonText(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return QStringLiteral("Да");
    case mbNo: return QStringLiteral("Нет");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Отмена");
    case mbAbort: return QStringLiteral("Прервать");
    case mbRetry: return QStringLiteral("Повторить");
    case mbIgnore: return QStringLiteral("Пропустить");
    case mbAll: return QStringLiteral("Все");
    case mbNoToAll: return QStringLiteral("Нет для всех");
    case mbYesToAll: return QStringLiteral("Да для всех");
    case mbClose: return QStringLiteral("Закрыть");
    }
    return QString();
}

// Creates the buttons in table order, then picks the default and the escape button from those that
// were really made. The caller owns the box, and the box owns its buttons.
std::unique_ptr<QMessageBox> TKXDialogQuestions::BuildMessageBox(const TKXMessage& message, QWidget* parent)
{
    const QString caption = message.Caption.isEmpty() ? MessageCaption(message.Type) : message.Caption;
    auto box = std::make_unique<QMessageBox>(IconOf(message.Type), caption, message.Text, QMessageBox::NoButton, parent);
    // An empty mask becomes OK here, so that this button too gets its result property; a button
    // that Qt adds by itself would have none.
    const TMsgDlgButtons buttons = message.Buttons != 0 ? message.Buttons : TMsgDlgButtons(mbOK);
    std::map<TMsgDlgBtn, QPushButton*> made;
    for (const TButtonKind& kind : ButtonKinds) {
        if ((buttons & kind.Button) == 0)
            continue;
        const auto own = message.ButtonTexts.find(kind.Button);
        // A text given by the message replaces the usual one for that button only.
        auto* button = new QPushButton(own != message.ButtonTexts.end() ? own->second : ButtonText(kind.Button));
        button->setProperty(ResultProperty, int(ModalResultOf(kind.Button)));
        box->addButton(button, kind.Role);
        made[kind.Button] = button;
    }
    // A default button that is not among the requested ones is passed over, and Qt chooses the
    // default.
    if (const auto it = made.find(message.DefaultButton); it != made.end())
        box->setDefaultButton(it->second);
    // A button named by the message takes the place of the whole search order. Otherwise Yes, No
    // and Cancel give Cancel, and Yes with No gives No. When nothing is found the escape button is
    // left to Qt's own detection.
    if (message.EscapeButton) {
        if (const auto it = made.find(*message.EscapeButton); it != made.end())
            box->setEscapeButton(it->second);
    } else {
        for (TMsgDlgBtn button : EscapeOrder) {
            if (const auto it = made.find(button); it != made.end()) {
                box->setEscapeButton(it->second);
                break;
            }
        }
    }
    return box;
}

TModalResult TKXDialogQuestions::AskMessage(const TKXMessage& message)
{
    if (!message.PointAt.isEmpty())
        return ExecRgnMessage(message); // a question about one control points at it
    const std::unique_ptr<QMessageBox> box = BuildMessageBox(message, ActiveWindow());
    box->exec();
    // The button belongs to the box, so its result has to be read before the box goes out of
    // scope. Null means that the box ended without a button, which counts as mrNone.
    const QAbstractButton* clicked = box->clickedButton();
    return clicked != nullptr ? TModalResult(clicked->property(ResultProperty).toInt()) : mrNone;
}

std::optional<QString> TKXDialogQuestions::AskText(const QString& caption, const QString& prompt, const QString& value)
{
    QInputDialog dialog(ActiveWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    // Cancelling gives no value, while accepting an empty line gives an empty string; callers can
    // tell the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> TKXDialogQuestions::ChooseFolder(const QString& caption, const QString& initialFolder,
                                                        uint32_t flags)
{
    QFileDialog dialog(ActiveWindow(), caption);
    PrepareFileDialog(dialog, QStringLiteral("Выбрать"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // ReadOnly takes away the dialog's means to create, rename or delete folders, so it is set
    // unless the caller passes kxfoAllowCreate.
    dialog.setOption(QFileDialog::ReadOnly, (flags & kxfoAllowCreate) == 0); // no new folders
    StartAt(dialog, initialFolder);
    // The check for an empty list protects constFirst, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ProgramPath(dialog.selectedFiles().constFirst());
}

QStringList TKXDialogQuestions::ChooseFiles(const TKXFileQuery& query)
{
    QFileDialog dialog(ActiveWindow(), query.Caption);
    PrepareFileDialog(dialog, query.Save ? QStringLiteral("Сохранить") : QStringLiteral("Открыть"));
    dialog.setAcceptMode(query.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to accept a name that does not exist yet and takes precedence over Multiple;
    // opening accepts existing files only.
    dialog.setFileMode(query.Save ? QFileDialog::AnyFile
                                  : query.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The Qt option is the negative of the query's flag, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !query.ConfirmOverwrite);
    if (!query.Filter.isEmpty())
        dialog.setNameFilters(query.Filter.split(QStringLiteral(";;")));
    StartAt(dialog, query.InitialPath);
    // A cancelled dialog is reported as an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList chosen;
    for (const QString& path : dialog.selectedFiles())
        chosen << ProgramPath(path);
    return chosen;
}
