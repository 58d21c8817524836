/*
 * Collects rename options and turns them into a pattern and a TStringProcessor for the owner. The
 * check boxes, combo boxes and rule text all report to Changed, which records the chosen pattern,
 * updates the enabled states and calls StringProcessor; that call refills the processor and raises
 * OnChange. FLoading silences Changed while the code itself fills the widgets. The patterns are a
 * working copy of the owner's list, taken in by SetDataSet or LoadConfig and written back by
 * SaveConfig.
 */
#include "filework/ui/RenameFrame.h"

#include "controls/KXIconTheme.h"
#include "filework/ui/FNToTagDialog.h"
#include "filework/ui/TagFindForm.h"
#include "platform/RegIniFile.h"
#include "templates/KXTemplates.h"
#include "util/BroxPathUtils.h"
#include "util/KXQuestions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char FrameClass[] = "TRenameFrame";

} // namespace

TRenameFrame::TRenameFrame(QWidget* parent)
    : QWidget(parent), FGroup(new QGroupBox(QStringLiteral("Имена файлов"), this)),
      FUsePat(new QCheckBox(QStringLiteral("Переименовывать файлы по шаблону"), FGroup)),
      FPatterns(new QComboBox(FGroup)), FEditPatterns(new QToolButton(FGroup)),
      FUseReplace(new QCheckBox(QStringLiteral("Найти и заменить"), FGroup)), FRules(new QPlainTextEdit(FGroup)),
      FAddRule(new QPushButton(QStringLiteral("Добавить замену"), FGroup)),
      FDeleteRule(new QPushButton(QStringLiteral("Удалить замену"), FGroup)),
      FChangeChars(new QCheckBox(QStringLiteral("Изменить написание"), FGroup)), FCase(new QComboBox(FGroup)),
      FTrans(new QCheckBox(QStringLiteral("Транслитерация"), FGroup))
{
    // Both dialogs are reached through these members, which are tested before use: without
    // RuleInput no rule is added, and without EditTemplates the edit button does nothing.
    RuleInput = ShowRuleInput;
    EditTemplates = [](QStringList& templates) { return ShowFileNameTemplates(templates); };
    FEditPatterns->setIcon(ThemeIcon(QStringLiteral("document-edit")));
    FEditPatterns->setToolTip(QStringLiteral("Редактировать шаблоны переименования"));
    FPatterns->setMinimumContentsLength(30);
    FAddRule->setIcon(ThemeIcon(QStringLiteral("list-add")));
    FDeleteRule->setIcon(ThemeIcon(QStringLiteral("list-remove")));
    // StringProcessor casts the combo's index to TStringProcessorFnc, so the names must stay in
    // the order of that enumeration.
    FCase->addItems(StringProcessorFncNames());
    FRules->setMaximumHeight(80);
    FRules->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* grid = new QGridLayout(FGroup);
    grid->addWidget(FUsePat, 0, 0, 1, 2);
    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(FPatterns, 1);
    patternRow->addWidget(FEditPatterns);
    grid->addLayout(patternRow, 1, 0, 1, 2);
    grid->addWidget(FUseReplace, 2, 0, 1, 2);
    grid->addWidget(FRules, 3, 0, Qt::AlignTop);
    auto* ruleButtons = new QVBoxLayout;
    ruleButtons->addWidget(FAddRule);
    ruleButtons->addWidget(FDeleteRule);
    ruleButtons->addStretch();
    grid->addLayout(ruleButtons, 3, 1);
    grid->addWidget(FChangeChars, 4, 0, 1, 2);
    grid->addWidget(FCase, 5, 0, 1, 2);
    grid->addWidget(FTrans, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FGroup);

    FillPatterns();
    for (QCheckBox* check : {FUsePat, FUseReplace, FChangeChars, FTrans})
        connect(check, &QCheckBox::toggled, this, &TRenameFrame::Changed);
    for (QComboBox* combo : {FPatterns, FCase})
        connect(combo, &QComboBox::currentIndexChanged, this, &TRenameFrame::Changed);
    connect(FRules, &QPlainTextEdit::textChanged, this, &TRenameFrame::Changed);
    connect(FAddRule, &QPushButton::clicked, this, [this] {
        const QString rule = RuleInput ? RuleInput(this) : QString();
        if (!rule.isEmpty())
            FRules->appendPlainText(rule);
    });
    connect(FDeleteRule, &QPushButton::clicked, this, &TRenameFrame::DeleteRuleAtCaret);
    connect(FEditPatterns, &QToolButton::clicked, this, &TRenameFrame::EditPatterns);
    // The filter sees Return before the editor does, which is what lets a faulty rule hold the
    // caret on its line.
    FRules->installEventFilter(this);
    UpdateStates();
}

// Copies the patterns and keeps the pointer, so the owner's list must still exist when SaveConfig
// writes to it. A null pointer leaves the current patterns in place.
void TRenameFrame::SetDataSet(QStringList* renamePaterns)
{
    FDataSet = renamePaterns;
    if (FDataSet)
        FRenamePaterns = *FDataSet;
    FillPatterns();
}

void TRenameFrame::FillPatterns()
{
    // Clearing and refilling the combo changes its index, and Changed would store those passing
    // values in patidx. The former flag is put back at the end so that a caller already loading
    // stays silent.
    const bool loading = std::exchange(FLoading, true);
    FPatterns->clear();
    FPatterns->addItem(QStringLiteral("Не использовать шаблон"));
    for (const QString& pattern : FRenamePaterns)
        FPatterns->addItem(DescribeTemplate(pattern));
    // Entry 0 stands for no pattern, so three patterns make indexes 0 to 3 valid; anything else
    // shows entry 0.
    FPatterns->setCurrentIndex(patidx >= 0 && patidx < FPatterns->count() ? patidx : 0);
    FLoading = loading;
}

QString TRenameFrame::RenamePattern() const
{
    // The combo is one ahead of the list: index 2 means pattern 1, and index 0 gives -1 and so an
    // empty string, as does an unticked box.
    const int index = FPatterns->currentIndex() - 1;
    if (!FUsePat->isChecked() || index < 0 || index >= FRenamePaterns.size())
        return QString();
    return FRenamePaterns.at(index);
}

// Refills the same object from the widgets on each call and then raises OnChange. A handler that
// calls back into this method must guard itself against endless recursion, as the rename dialog
// does.
const TStringProcessor& TRenameFrame::StringProcessor()
{
    const int fnc = FChangeChars->isChecked() && FCase->currentIndex() >= 0 ? FCase->currentIndex() : 0;
    FStringProcessor.SetStrFunction(TStringProcessorFnc(fnc));
    FStringProcessor.SetDoTransliteration(FTrans->isChecked());
    // Rules from the previous call go first, or they would still apply after "Найти и заменить" is
    // unticked.
    FStringProcessor.FRList().Clear();
    if (FUseReplace->isChecked())
        FStringProcessor.FRList().SetItems(FRules->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    if (OnChange)
        OnChange(this);
    return FStringProcessor;
}

void TRenameFrame::UpdateStates()
{
    FPatterns->setEnabled(FUsePat->isChecked());
    FEditPatterns->setEnabled(FUsePat->isChecked());
    FRules->setEnabled(FUseReplace->isChecked());
    FAddRule->setEnabled(FUseReplace->isChecked());
    FDeleteRule->setEnabled(FUseReplace->isChecked());
    FCase->setEnabled(FChangeChars->isChecked());
}

void TRenameFrame::Changed()
{
    if (FLoading)
        return;
    patidx = FPatterns->currentIndex();
    UpdateStates();
    // Called for its effect, the refilled processor and the OnChange signal; the returned
    // reference is not needed.
    StringProcessor();
}

bool TRenameFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FRules && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Covers the main Return key and the keypad's Enter. The rule is parsed only for these
        // keys, because the test stops at the first false part.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ParseRuleAtCaret())
            return true; // the key is dropped
    }
    return QWidget::eventFilter(watched, event);
}

// Tries the caret's line in a temporary list, so a faulty rule is reported without touching the
// processor here. Returns false only for such a rule; a blank line passes.
bool TRenameFrame::ParseRuleAtCaret()
{
    QTextCursor cursor = FRules->textCursor();
    const QString line = cursor.block().text();
    if (line.trimmed().isEmpty())
        return true;
    TFindReplaceList rules;
    if (!rules.AddString(line)) {
        ShowMessage(QStringLiteral("Ощибка задания шаблона замены."), mtError);
        return false;
    }
    const QString normal = rules.GetStrItem(0);
    if (normal != line) {
        cursor.select(QTextCursor::BlockUnderCursor);
        // Moving without KeepAnchor drops the selection, and the next move selects just the line's
        // text, so the breaks to the neighbouring lines survive the replacement.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(normal);
        // The caret now stands after the inserted text, so the Return that follows opens a new
        // line below the rule.
        FRules->setTextCursor(cursor);
    }
    // A line already in normal form is not rewritten and sends no textChanged, so the processor is
    // refilled here.
    StringProcessor();
    return true;
}

void TRenameFrame::DeleteRuleAtCaret()
{
    // Empty lines are kept, unlike in StringProcessor, because the caret's block number counts
    // them: in "a", blank, "b" the last line is number 2.
    QStringList lines = FRules->toPlainText().split(QLatin1Char('\n'));
    const int line = FRules->textCursor().blockNumber();
    if (line < 0 || line >= lines.size())
        return;
    lines.removeAt(line);
    // Raises textChanged, so Changed refreshes the processor and the owner without a further call.
    FRules->setPlainText(lines.join(QLatin1Char('\n')));
}

void TRenameFrame::EditPatterns()
{
    if (!EditTemplates)
        return;
    // The dialog edits the working list in place. A result of -10 ends here with no refresh,
    // another negative value refills the combo but keeps patidx, and pattern 0 becomes combo entry
    // 1.
    const int chosen = EditTemplates(FRenamePaterns);
    if (chosen == -10)
        return;
    if (chosen >= 0)
        patidx = chosen + 1;
    FillPatterns();
    // FillPatterns works silently, so the change is announced here. If the list became too short
    // for patidx, entry 0 is showing and Changed records that.
    Changed();
}

// Sets all the widgets in silence and raises OnChange once at the end, so the owner does not see a
// half-loaded set of options.
void TRenameFrame::LoadConfig(const QString& root)
{
    if (FDataSet)
        FRenamePaterns = *FDataSet;
    TRegIniFile reg(AddBackslash(root) + QString::fromLatin1(FrameClass));
    FLoading = true;
    FUsePat->setChecked(reg.ReadBool(QString(), QStringLiteral("UsePat"), false));
    FUseReplace->setChecked(reg.ReadBool(QString(), QStringLiteral("UseReplace"), false));
    FChangeChars->setChecked(reg.ReadBool(QString(), QStringLiteral("ChangeChars"), false));
    FTrans->setChecked(reg.ReadBool(QString(), QStringLiteral("Trans"), false));
    const int fnc = reg.ReadInteger(QString(), QStringLiteral("StrFnc"), 0);
    // A stored number outside the list of functions falls back to the first one.
    FCase->setCurrentIndex(fnc >= 0 && fnc < FCase->count() ? fnc : 0);
    FRules->setPlainText(reg.ReadString(QString(), QStringLiteral("ReplacePat"), QString()));
    // Read before FillPatterns, which applies it to the combo and shows entry 0 if it no longer
    // fits the list.
    patidx = reg.ReadInteger(QString(), QStringLiteral("patidx"), 0);
    FLoading = false;
    FillPatterns();
    UpdateStates();
    StringProcessor();
}

void TRenameFrame::SaveConfig(const QString& root)
{
    // Pattern edits reach the owner's list only at this point; until then they live in the frame's
    // copy.
    if (FDataSet)
        *FDataSet = FRenamePaterns;
    TRegIniFile reg(AddBackslash(root) + QString::fromLatin1(FrameClass));
    reg.WriteBool(QString(), QStringLiteral("UsePat"), FUsePat->isChecked());
    reg.WriteBool(QString(), QStringLiteral("UseReplace"), FUseReplace->isChecked());
    reg.WriteBool(QString(), QStringLiteral("ChangeChars"), FChangeChars->isChecked());
    reg.WriteBool(QString(), QStringLiteral("Trans"), FTrans->isChecked());
    reg.WriteInteger(QString(), QStringLiteral("StrFnc"), FCase->currentIndex());
    reg.WriteString(QString(), QStringLiteral("ReplacePat"), FRules->toPlainText());
    reg.WriteInteger(QString(), QStringLiteral("patidx"), FPatterns->currentIndex());
}
