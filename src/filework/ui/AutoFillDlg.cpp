/*
 * Collects check marks for derived fields and hands the chosen set to the selection tools of the
 * list it was opened for. The constructor creates the check boxes, then loads their saved states;
 * Apply turns them into a field set through CheckedFields, and closing saves them with the window
 * placement. The fields, the captions and the registry names share one order.
 */
#include "filework/ui/AutoFillDlg.h"

#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "filework/ui/KXSelectionTools.h"
#include "filework/ui/ToolDialogButtons.h"
#include "platform/RegIniFile.h"
#include "util/KXError.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kRoot = QStringLiteral("Software\\BROX\\Korvex");
const QString kSection = QStringLiteral("TAutoFillDlg");
// Runs parallel to the first five captions in the constructor: kFields[i] belongs to FChecks[i].
// Reordering one without the other fills the wrong fields.
const TFields kFields[] = {fkxAlbumArtist, fkxFullAlbumName, fkxAlbumType, fkxLang, fkxGenreTree};

} // namespace

TAutoFillDlg::TAutoFillDlg(IKXSelectionTools* list, QWidget* parent) : QDialog(parent), FList(list)
{
    setWindowTitle(QStringLiteral("Автоматическое заполнение "));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Заполнить следующие поля базы данных автоматически:"), this));
    auto* note = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ThemeIcon(QStringLiteral("dialog-information")).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* noteText = new QLabel(QStringLiteral("При заполнеии учитываются статистические данные, поэтому рекомендуется "
                                               "проводить данную операцию с группой файлов."),
                                this);
    noteText->setWordWrap(true);
    note->addWidget(icon);
    note->addWidget(noteText, 1);
    layout->addLayout(note);
    for (const QString& caption :
         {QStringLiteral("Исполнитель альбома"), QStringLiteral("Полное название альбома"), QStringLiteral("Тип альбома"),
          QStringLiteral("Язык исполнения"), QStringLiteral("Иерархия жанров"), QStringLiteral("Удалять лишние пробелы")}) {
        FChecks.push_back(new QCheckBox(caption, this));
        layout->addWidget(FChecks.back());
    }
    AddToolDialogButtons(*this, *layout, [this] { Apply(); });
    // Closing the dialog emits finished whatever its result, so the checks are stored whether or
    // not Apply was used.
    connect(this, &QDialog::finished, this, [this] { SaveSettings(); });
    LoadSettings();
}

TAutoFillDlg::~TAutoFillDlg() = default;

TFieldSet TAutoFillDlg::CheckedFields() const
{
    TFieldSet fields;
    // Bounded by kFields, not FChecks: the sixth box, for spaces, has no field.
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (FChecks[i]->isChecked())
            fields.push_back(kFields[i]);
    return fields;
}

void TAutoFillDlg::Apply()
{
    // The run compacts no spaces: the check is kept as a setting only.
    if (FList)
        FList->AutoFill(CheckedFields(), false);
}

void TAutoFillDlg::LoadSettings()
{
    adjustSize(); // the laid-out size, for a window without a stored placement
    try {
        LoadWindowPos(this, kRoot, kSection);
    } catch (const std::exception&) {
        // an unreadable placement leaves the window centred
    }
    const TRegIniFile ini(kRoot);
    // Names count from one: FChecks[0] is ch1 and FChecks[5] is ch6. The default is unchecked.
    for (size_t i = 0; i < FChecks.size(); ++i)
        FChecks[i]->setChecked(ini.ReadBool(kSection, QStringLiteral("ch%1").arg(i + 1), false));
}

void TAutoFillDlg::SaveSettings() const
{
    try {
        SaveWindowPos(const_cast<TAutoFillDlg*>(this), kRoot, kSection);
        TRegIniFile ini(kRoot);
        for (size_t i = 0; i < FChecks.size(); ++i)
            ini.WriteBool(kSection, QStringLiteral("ch%1").arg(i + 1), FChecks[i]->isChecked());
    } catch (const std::exception&) {
        // a key that cannot be written skips the save
    }
}

// Each call opens a new dialog, which deletes itself on close, so the returned pointer must not be
// used past that. The flag is set before show() because changing window flags hides a widget.
TAutoFillDlg* ShowAutoFillDlg(IKXSelectionTools& list)
{
    auto* dialog = new TAutoFillDlg(&list, list.ToolsWidget() ? list.ToolsWidget()->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::Tool);
    dialog->show();
    return dialog;
}
