/*
 * Builds a settings page whose widgets themselves hold the user's choices until UpdateData writes
 * them out. The constructor reads the saved filter name into the link and wires the signals;
 * SetDataSet then fills the type list, the plug-in list and the filter menu from the data set.
 * Edits reach the owner through Changed and OnChange, yet leave the registry and the black list
 * alone until UpdateData is called. UpdateData pairs rows with extensions by index, so the type
 * list must still be in the order FillTypes gave it.
 */
#include "filework/ui/AddFileCfg.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXViewServices.h"
#include "filework/ui/KXRunResultsHost.h"
#include "platform/RegIniFile.h"
#include "pluginapi/KXExportHeader.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ProgramKey = QStringLiteral("Software\\BROX\\Korvex");
const QString Section = QStringLiteral("TAddFileCfg");

// Stays a QPushButton under a hyperlink's look, so clicked(), click() and setEnabled() work as
// usual; the :disabled rule greys the link when there is no plug-in to act on.
QPushButton* Link(const QString& text, QWidget* parent)
{
    auto* link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none; "
                                       "text-align: left; padding: 0; } QPushButton:disabled { color: palette(mid); }"));
    return link;
}

} // namespace

QString NoFilterName()
{
    return QStringLiteral("<нет>");
}

// The filter name comes from the registry before a data set is known, so it is unverified here;
// SetDataSet checks it against the filter list. The filter menu likewise stays empty until then.
TAddFileCfg::TAddFileCfg(QWidget* parent)
    : QWidget(parent), TypeList(new QListWidget(this)), PlugInList(new QListWidget(this)), PlugInPath(new QLabel(this)),
      PlugInDescription(new QLabel(this)), ConfigureLink(Link(QStringLiteral("Настроить"), this)),
      AboutLink(Link(QStringLiteral("Подробнее"), this)),
      FilterLink(Link(TRegIniFile(ProgramKey).ReadString(Section, QStringLiteral("FilterName"), NoFilterName()), this)),
      FilterMenu(new QMenu(this))
{
    auto* types = new QVBoxLayout;
    types->addWidget(new QLabel(QStringLiteral("Добавлять только файлы следующих типов:"), this));
    types->addWidget(TypeList, 1);
    TypeList->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto addAction = [this](const QString& text, const std::function<void()>& fn) {
        auto* action = new QAction(text, TypeList);
        connect(action, &QAction::triggered, this, fn);
        TypeList->addAction(action);
    };
    addAction(QStringLiteral("Отметить все типы"), [this] { CheckAll(true); });
    addAction(QStringLiteral("Убрать пометку со всех типов"), [this] { CheckAll(false); });
    addAction(QStringLiteral("Отметить списки воспроизведения"), [this] { CheckPlayLists(true); });
    addAction(QStringLiteral("Убрать пометку со списков воспроизведения"), [this] { CheckPlayLists(false); });

    auto* plugIns = new QGroupBox(QStringLiteral("Плагины поддержки типов файлов"), this);
    auto* plugInLayout = new QVBoxLayout(plugIns);
    plugInLayout->addWidget(new QLabel(QStringLiteral("Плагин"), plugIns));
    plugInLayout->addWidget(PlugInList);
    PlugInList->setMaximumHeight(90);
    PlugInPath->setWordWrap(true);
    PlugInPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    plugInLayout->addWidget(PlugInPath);
    plugInLayout->addWidget(new QLabel(QStringLiteral("<b>Описание</b>"), plugIns));
    PlugInDescription->setWordWrap(true);
    plugInLayout->addWidget(PlugInDescription);
    auto* links = new QHBoxLayout;
    links->addWidget(ConfigureLink);
    links->addWidget(AboutLink);
    links->addStretch();
    plugInLayout->addLayout(links);
    plugInLayout->addStretch();

    auto* extra = new QGroupBox(QStringLiteral("Дополнительно"), this);
    auto* extraLayout = new QVBoxLayout(extra);
    extraLayout->addWidget(new QLabel(QStringLiteral("Не добавлять файлы удовлетворяющие фильтру:"), extra));
    extraLayout->addWidget(FilterLink);

    auto* right = new QVBoxLayout;
    right->addWidget(plugIns, 1);
    right->addWidget(extra);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(types, 1);
    layout->addLayout(right, 2);

    // itemChanged fires once per row whose state really changes: CheckAll(true) over five rows
    // with two already checked gives three OnChange calls.
    connect(TypeList, &QListWidget::itemChanged, this, [this] { Changed(); });
    connect(PlugInList, &QListWidget::currentRowChanged, this, &TAddFileCfg::ShowPlugIn);
    // Goes through the link's click(), which does nothing while the link is disabled, so a double
    // click obeys the same rule as the link.
    connect(PlugInList, &QListWidget::itemDoubleClicked, this, [this] { AboutLink->click(); });
    connect(AboutLink, &QPushButton::clicked, this, [this] {
        if (TKXPlugIn* plugIn = SelectedPlugIn())
            plugIn->CallBack(pnShowAbout, 0, nullptr);
    });
    connect(ConfigureLink, &QPushButton::clicked, this, [this] {
        if (TKXPlugIn* plugIn = SelectedPlugIn())
            plugIn->Configure(2);
    });
    connect(FilterLink, &QPushButton::clicked, this,
            [this] { FilterMenu->popup(FilterLink->mapToGlobal(QPoint(0, FilterLink->height()))); });
    ShowPlugIn(-1);
}

QString TAddFileCfg::FilterName() const
{
    return FilterLink->text();
}

// The data set is borrowed and used again by later clicks and by UpdateData, so it must stay alive
// until it is replaced here. Null leaves the rows on display but makes SelectedPlugIn return null
// and UpdateData skip the black list.
void TAddFileCfg::SetDataSet(TCustomKXDataSet* dataSet)
{
    FDataSet = dataSet;
    if (!dataSet)
        return;
    // A filter deleted or renamed since it was saved falls back to "no filter". This changes the
    // link without firing OnChange.
    TFilterList* filters = dataSet->FilterList();
    if (!filters || filters->IndexOf(FilterLink->text()) < 0)
        FilterLink->setText(NoFilterName());
    FillTypes();
    FillPlugIns();
    BuildFilterMenu();
    QCoreApplication::processEvents();
}

void TAddFileCfg::FillTypes()
{
    // Setting flags and check states emits itemChanged, which would report the fill as user edits.
    // The blocker silences the widget but not its model, so the view still updates.
    const QSignalBlocker blocker(TypeList);
    TypeList->clear();
    TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
    const TKXExtList& supported = support.SupportedExt();
    for (int i = 0; i < supported.Count(); ++i) {
        auto* row = new QListWidgetItem(supported.At(i), TypeList);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(support.EnabliedExt(i) ? Qt::Checked : Qt::Unchecked);
    }
}

void TAddFileCfg::FillPlugIns()
{
    PlugInList->clear();
    TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
    for (int i = 0; i < support.Count(); ++i)
        PlugInList->addItem(support.Items(i)->Name());
    PlugInList->setCurrentRow(support.Count() > 0 ? 0 : -1);
    // An empty list stays at row -1 and emits no currentRowChanged, so the details are refreshed
    // by an explicit call.
    ShowPlugIn(PlugInList->currentRow());
}

TKXPlugIn* TAddFileCfg::SelectedPlugIn() const
{
    const int row = PlugInList->currentRow();
    if (!FDataSet || row < 0)
        return nullptr;
    TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
    return row < support.Count() ? support.Items(row) : nullptr;
}

// The row argument is there to fit the currentRowChanged signal and is ignored; SelectedPlugIn
// reads the current row itself.
void TAddFileCfg::ShowPlugIn(int)
{
    TKXPlugIn* plugIn = SelectedPlugIn();
    PlugInPath->setText(plugIn ? plugIn->ModuleName() : QString());
    PlugInDescription->setText(plugIn ? plugIn->Description() : QString());
    ConfigureLink->setEnabled(plugIn);
    AboutLink->setEnabled(plugIn);
}

void TAddFileCfg::BuildFilterMenu()
{
    FilterMenu->clear();
    connect(FilterMenu->addAction(QStringLiteral("Настроить фильтры")), &QAction::triggered, this, [this] {
        if (IKXRunResultsHost* host = RunResultsHost())
            host->EditFilters(FDataSet);
        BuildFilterMenu();
    });
    FilterMenu->addSeparator();
    QAction* none = FilterMenu->addAction(NoFilterName());
    QFont bold = none->font();
    bold.setBold(true);
    none->setFont(bold);
    connect(none, &QAction::triggered, this, [this] { ChooseFilter(NoFilterName()); });
    if (TFilterList* filters = FDataSet ? FDataSet->FilterList() : nullptr)
        for (int i = 0; i < filters->Count(); ++i) {
            // Captured by value: the click comes later, when the filter object may be gone.
            const QString name = filters->GetFilter(i)->FilterName();
            connect(FilterMenu->addAction(name), &QAction::triggered, this, [this, name] { ChooseFilter(name); });
        }
}

void TAddFileCfg::ChooseFilter(const QString& name)
{
    FilterLink->setText(name);
    Changed();
}

void TAddFileCfg::CheckAll(bool checked)
{
    for (int i = 0; i < TypeList->count(); ++i)
        TypeList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TAddFileCfg::CheckPlayLists(bool checked)
{
    for (int i = 0; i < TypeList->count(); ++i)
        if (TFileSupportPlugInList::IsPlayListExt(TypeList->item(i)->text()))
            TypeList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TAddFileCfg::Changed()
{
    if (OnChange)
        OnChange();
}

// The filter name is stored even without a data set; the black list needs one. That list is
// cleared and rebuilt, so a type checked again drops out of it: with three supported types and the
// second unchecked, it ends up holding just supported.At(1).
void TAddFileCfg::UpdateData()
{
    TRegIniFile(ProgramKey).WriteString(Section, QStringLiteral("FilterName"), FilterLink->text());
    if (!FDataSet)
        return;
    TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
    const TKXExtList& supported = support.SupportedExt();
    TKXExtList& blackList = support.ExtBlackList();
    blackList.Clear();
    // Both bounds matter: the rows come from an earlier fill, and the supported list may have
    // become shorter since.
    for (int i = 0; i < TypeList->count() && i < supported.Count(); ++i)
        if (TypeList->item(i)->checkState() != Qt::Checked)
            blackList.Add(supported.At(i));
}
