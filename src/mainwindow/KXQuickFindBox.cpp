/*
 * Builds the search edit, its history popup and the search button, and connects them to the quick
 * find they work on. Searches read the edit's text at the moment they are started. Typing and the
 * history arrow both go through ShowEntries, which fills the popup's model and opens or hides the
 * popup. The quick find calls back when its mode or history changes, and the box then refreshes
 * the bold mark or the model.
 */
#include "mainwindow/KXQuickFindBox.h"

#include "controls/KXIconTheme.h"
#include "mainwindow/KXQuickFind.h"
#include "views/list/KXFindSettingsDlg.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStringListModel>
#include <QToolButton>

namespace {

constexpr int DropDownWidth = 250;
constexpr int DropDownRows = 15;

} // namespace

// Order matters here: BuildModeMenu needs FFindButton, and UpdateFindModeMarks needs the items
// that BuildModeMenu creates. quickFind is held by reference and must outlive the use of the box.
TKXQuickFindBox::TKXQuickFindBox(TKXQuickFind& quickFind, QWidget* parent) : QWidget(parent), FQuickFind(quickFind)
{
    setObjectName(QStringLiteral("QuickFindBox"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred); // the edit's width is the setting's
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    FFindEdit = new QLineEdit(this);
    FFindEdit->setObjectName(QStringLiteral("FindEdit"));
    FFindEdit->setToolTip(QStringLiteral("Поиск по базе данных"));
    FFindEdit->setPlaceholderText(QStringLiteral("Быстрый поиск"));
    FFindEdit->setClearButtonEnabled(true);
    FFindEdit->addAction(ThemeIcon(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    QAction* history = FFindEdit->addAction(ThemeIcon(QStringLiteral("go-down")), QLineEdit::TrailingPosition);
    history->setToolTip(QStringLiteral("История поиска"));
    connect(history, &QAction::triggered, this, &TKXQuickFindBox::ShowWholeHistory);
    connect(FFindEdit, &QLineEdit::returnPressed, this, [this] { FQuickFind.QuickFind(FFindEdit->text()); });
    // textEdited fires for the user's typing only. Picking a history entry calls setText, which
    // does not emit it, so the popup is not opened again by the choice.
    connect(FFindEdit, &QLineEdit::textEdited, this, &TKXQuickFindBox::FindEditChange);
    layout->addWidget(FFindEdit);

    FDropDownItems = new QStringListModel(this);
    FDropDown = new QCompleter(FDropDownItems, this);
    // The model already holds the entries to show, narrowed by Filtered, so the completer must not
    // filter a second time.
    FDropDown->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    FDropDown->setMaxVisibleItems(DropDownRows);
    // Attached with setWidget and not through the edit's setCompleter, so the edit does not drive
    // the popup itself; ShowEntries decides when it opens.
    FDropDown->setWidget(FFindEdit);
    FDropDown->popup()->setMinimumWidth(DropDownWidth);
    connect(FDropDown, qOverload<const QString&>(&QCompleter::activated), FFindEdit, &QLineEdit::setText);

    FFindButton = new QToolButton(this);
    FFindButton->setObjectName(QStringLiteral("FindButton"));
    FFindButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto* find = new QAction(ThemeIcon(QStringLiteral("edit-find")), QStringLiteral("Поиск по базе данных"), this);
    connect(find, &QAction::triggered, this, [this] { FQuickFind.QuickFind(FFindEdit->text()); });
    FFindButton->setDefaultAction(find);
    BuildModeMenu();
    layout->addWidget(FFindButton);

    // Both callbacks are single slots: setting them here replaces whatever was set on the quick
    // find before.
    FQuickFind.OnModeChanged = [this] { UpdateFindModeMarks(); };
    FQuickFind.OnHistoryChanged = [this] { FDropDownItems->setStringList(FQuickFind.History().Entries()); };
    // The callbacks report later changes only, so a history and a mode loaded before the box was
    // built are taken over here.
    FDropDownItems->setStringList(FQuickFind.History().Entries());
    UpdateFindModeMarks();
}

void TKXQuickFindBox::BuildModeMenu()
{
    auto* menu = new QMenu(FFindButton);
    const std::pair<TFinderWorkMode, QString> modes[] = {
        {fmInclude, QStringLiteral("Совпадение внутри строки")},
        {fmBeginer, QStringLiteral("Совпадение в начале стоки")},
        {fmWholeWord, QStringLiteral("Слово целиком")},
        {fmNear, QStringLiteral("Похожие строки")},
        {fmEq, QStringLiteral("Полное совпадение")},
        {fmRegExp, QStringLiteral("Регулярное выражение")},
    };
    // The mode is captured by value because the handler runs long after this loop. FModeItems
    // keeps the pairs, so that ModeAction and UpdateFindModeMarks can find an item by its mode.
    for (const auto& [mode, caption] : modes) {
        QAction* item = menu->addAction(caption);
        connect(item, &QAction::triggered, this,
                [this, mode] { FQuickFind.QuickFindInMode(FFindEdit->text(), mode); });
        FModeItems.emplace_back(mode, item);
    }
    menu->addSeparator();
    FSettingsAction = menu->addAction(ThemeIcon(QStringLiteral("configure")), QStringLiteral("Параметры поиска"));
    FSettingsAction->setObjectName(QStringLiteral("aFinderSettings"));
    connect(FSettingsAction, &QAction::triggered, this, &TKXQuickFindBox::OpenSettings);
    FFindButton->setMenu(menu);
}

QAction* TKXQuickFindBox::ModeAction(TFinderWorkMode mode) const
{
    for (const auto& [itemMode, item] : FModeItems)
        if (itemMode == mode)
            return item;
    // Reached for a mode that has no menu item; callers must expect null.
    return nullptr;
}

void TKXQuickFindBox::UpdateFindModeMarks()
{
    int current = -1;
    try {
        current = FQuickFind.Finder().FindMode();
    } catch (...) {
        // A damaged stored mode: no item is marked.
    }
    // Goes through all items and not just the current one, so the item that was bold before loses
    // its mark.
    for (const auto& [mode, item] : FModeItems) {
        QFont font = item->font();
        font.setBold(mode == current);
        item->setFont(font);
    }
}

bool TKXQuickFindBox::DropDownShown() const { return FDropDown->popup()->isVisible(); }

void TKXQuickFindBox::ShowEntries(const QStringList& entries)
{
    // The model is replaced before the popup is opened, and also when the list is empty, so no old
    // entries remain in it.
    FDropDownItems->setStringList(entries);
    if (entries.isEmpty()) {
        FDropDown->popup()->hide();
        return;
    }
    // The rectangle is in the edit's coordinates, and the popup opens next to it. Its width is at
    // least DropDownWidth: an edit 180 wide gives 250, one 400 wide gives 400.
    FDropDown->complete(QRect(0, 0, std::max(DropDownWidth, FFindEdit->width()), FFindEdit->height()));
}

void TKXQuickFindBox::ShowWholeHistory() { ShowEntries(FQuickFind.History().Entries()); }

// Clearing the text by hand shows the whole history, since every entry starts with an empty
// prefix.
void TKXQuickFindBox::FindEditChange(const QString& text) { ShowEntries(FQuickFind.History().Filtered(text)); }

void TKXQuickFindBox::OpenSettings()
{
    const TKXFinder& finder = FQuickFind.Finder();
    // The dialog starts from the finder's present values. Chosen ones come back through the
    // callback and ApplyFinderSettings, whose OnModeChanged moves the bold mark.
    ShowFindSettings(finder.FieldSet(), finder.FindMode(), finder.CaseSens(),
                     [this](const TFieldSet& fields, int mode, bool caseSens) {
                         FQuickFind.ApplyFinderSettings(fields, mode, caseSens);
                     },
                     window());
}
