// Screenshots of the value editors, the dual list, the labels, frames, separators and the
// dock switcher with Cyrillic texts, for a person to look at.
#include "controls/DualVlistHelper.h"
#include "controls/FixPageControl.h"
#include "controls/IntValueEditor.h"
#include "controls/KXIconTheme.h"
#include "controls/PASpinEdit.h"
#include "controls/PAStaticText.h"
#include "controls/RateTrackbar.h"
#include "controls/TBXDockViewSwitcher.h"
#include "controls/TextDraw.h"
#include "controls/TreeSeparator.h"
#include "controls/XPSizeGrip.h"
#include "Screenshot.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// The test has no expectations of its own. Its rows cover an editor with a set limit, one with the
// default limits and a disabled one, then the spin box and the stars.
TEST(ControlsScreenshots, ValueEditorsAndRatingBar)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* width = new TIntValueEditor(&form);
    width->SetCaption(QStringLiteral("Ширина эскизов (пикселы)"));
    width->SetMax(1024);
    width->SetValue(160);
    auto* cut = new TIntValueEditor(&form);
    cut->SetCaption(QStringLiteral("Удалить символов в начале строки"));
    cut->SetValue(3);
    auto* disabled = new TIntValueEditor(&form);
    disabled->SetCaption(QStringLiteral("Отступ (недоступно)"));
    disabled->setEnabled(false);
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(new QLabel(QStringLiteral("Длительность больше (мин):"), &form));
    auto* spin = new TPASpinEdit(&form);
    spin->SetMax(1000);
    spin->SetCoof(10);
    spin->SetValue(35);
    spinRow->addWidget(spin);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(new QLabel(QStringLiteral("Рейтинг:"), &form));
    auto* rating = new TRateTrackbar(&form);
    rating->SetChecked(RatingStarsChecked());
    rating->SetUnchecked(RatingStarsUnchecked());
    rating->SetValue(178);
    rateRow->addWidget(rating);
    // The stretch takes the spare width of the row, so the stars stay next to their label.
    rateRow->addStretch();
    for (QWidget* editor : {static_cast<QWidget*>(width), static_cast<QWidget*>(cut), static_cast<QWidget*>(disabled)})
        layout->addWidget(editor);
    layout->addLayout(spinRow);
    layout->addLayout(rateRow);
    // The height comes from the size hint, which is complete only once the rows are in the layout,
    // so this stays after the add calls.
    form.resize(380, form.sizeHint().height());
    SaveScreenshot(form, QStringLiteral("ValueEditors"));
}

TEST(ControlsScreenshots, DualList)
{
    QWidget form;
    auto* layout = new QGridLayout(&form);
    auto* allow = new QTreeWidget(&form);
    auto* visible = new QTreeWidget(&form);
    allow->setHeaderLabel(QStringLiteral("Доступные поля"));
    visible->setHeaderLabel(QStringLiteral("Показываемые поля"));
    // The captions are UTF-8 literals and need fromUtf8; fromLatin1 would turn each Cyrillic
    // letter into two wrong ones. Each item is owned by the tree it is given.
    for (const char* name : {"Жанр", "Год", "Битрейт", "Композитор"})
        new QTreeWidgetItem(allow, {QString::fromUtf8(name)});
    for (const char* name : {"Исполнитель", "Альбом", "Название", "Длительность"})
        new QTreeWidgetItem(visible, {QString::fromUtf8(name)});
    // Declared after the form, so it is destroyed first, while the two lists it was given still
    // exist.
    TDualVlistHelper helper(allow, visible);
    auto* buttons = new QVBoxLayout;
    const std::pair<const char*, const char*> captions[] = {
        {"Добавить", "go-next"}, {"Убрать", "go-previous"}, {"Вверх", "go-up"}, {"Вниз", "go-down"}};
    // The buttons are connected to nothing, as only their look matters. Icon names are plain ASCII
    // theme names, while captions are UTF-8.
    for (const auto& [caption, icon] : captions) {
        auto* button = new QPushButton(ThemeIcon(QString::fromLatin1(icon)), QString::fromUtf8(caption), &form);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addWidget(allow, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(visible, 0, 2);
    for (QTreeWidget* list : {allow, visible})
        list->setRootIsDecorated(false);
    // Row 2 is the third name, so the picture also shows a selected row. The rows must be in place
    // by now, since topLevelItem returns null for a missing one.
    visible->topLevelItem(2)->setSelected(true);
    form.resize(520, 260);
    SaveScreenshot(form, QStringLiteral("DualList"));
}

TEST(ControlsScreenshots, LabelsSeparatorsAndPages)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* label = new TTextDraw(&form);
    label->SetDrawParam(paDT_PATH_ELLIPSIS | paDT_SINGLELINE | paDT_NOPREFIX);
    label->SetCaption(QStringLiteral("C:\\Музыка\\Кино\\1988 - Группа крови\\01 - Группа крови.mp3"));
    // At least one line of text plus 4 pixels, so the layout cannot squeeze the caption flat.
    label->setMinimumHeight(label->fontMetrics().height() + 4);
    auto* link = new TPAStaticText(&form);
    link->setText(QStringLiteral("<a href=\"#\">Открыть папку альбома</a>"));
    auto* separator = new TTreeSeparator(&form);
    separator->SetSeparatorHeight(2);
    separator->SetSeparatorColor(QColor(0x30, 0x60, 0xb0));
    auto* pages = new TFixPageControl(&form);
    // The title has a single ampersand, which an ordinary Qt tab bar takes as a shortcut mark, so
    // the picture tells how this control shows it.
    pages->addTab(new QLabel(QStringLiteral("Список композиций"), pages), ThemeIcon(QStringLiteral("view-media-playlist")),
                  QStringLiteral("Список & «Избранное»"));
    pages->addTab(new QLabel(pages), ThemeIcon(QStringLiteral("folder-music")), QStringLiteral("Папки"));
    pages->addTab(new QLabel(pages), QStringLiteral("Без значка"));
    auto* grip = new TXPSizeGrip(&form);
    grip->showMessage(QStringLiteral("Готово"));
    layout->addWidget(label);
    layout->addWidget(link);
    layout->addWidget(separator);
    // Stretch 1 gives the pages the spare height, and the rows around them keep their own.
    layout->addWidget(pages, 1);
    layout->addWidget(grip);
    form.resize(420, 240);
    SaveScreenshot(form, QStringLiteral("LabelsSeparatorsPages"));
}

TEST(ControlsScreenshots, DockSwitcher)
{
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    // Without margins the two switchers touch the form's outer edges.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* left = new TTBXDockViewSwitcher(&form);
    auto* panel = new QTreeWidget(&form);
    panel->setHeaderLabel(QStringLiteral("Списки воспроизведения"));
    panel->setRootIsDecorated(false);
    for (const char* name : {"Избранное", "В дорогу", "Новые поступления"})
        new QTreeWidgetItem(panel, {QString::fromUtf8(name)});
    left->SetControl(panel);
    auto* right = new TTBXDockViewSwitcher(&form);
    right->SetAlign(TSwitcherAlign::alRight);
    auto* hidden = new QWidget(&form);
    right->SetControl(hidden);
    // The panel is in no layout, so it would otherwise appear with the form at its top left
    // corner. Hiding it also lets the right switcher be seen with a hidden control, beside the
    // left one with a visible control.
    hidden->hide();
    layout->addWidget(left);
    layout->addWidget(panel);
    layout->addWidget(new QLabel(QStringLiteral("  Каталог"), &form), 1);
    layout->addWidget(right);
    form.resize(420, 160);
    SaveScreenshot(form, QStringLiteral("DockSwitcher"));
}
