/*
 * Lets the user pick the player's output device from a list. Each showing refills the list from
 * the player, and Button2Click writes the choice back, for both "Ok" and "Применить". List entries
 * lie one above the player's device numbers, because the default device takes entry 0.
 */
#include "ZPlayCfgDlg.h"

#include "players/audio/KXBuiltInPlayer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TZPlayCfgDlg::TZPlayCfgDlg(KXBuiltInPlayer& player, QWidget* parent)
    : QDialog(parent), FPlayer(player)
{
    setWindowTitle(QStringLiteral("Настройки"));
    Label1 = new QLabel(QStringLiteral("Устройство вывода"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setMinimumWidth(260);
    Button1 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2 = new QPushButton(QStringLiteral("Ok"), this);
    Button3 = new QPushButton(QStringLiteral("Применить"), this);
    // Enter then acts as "Ok".
    Button2->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ComboBox1);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(true); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button2Click(false); });
}

void TZPlayCfgDlg::FillDevices()
{
    // The list is refilled at each showing, and without this the entries would pile up.
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("Устройство по умолчаию"));
    ComboBox1->addItems(FPlayer.WaveOutut());
    // Number -1 gives entry 0, the default, and device 2 gives entry 3. A number outside the list
    // falls back to the default.
    const int entry = FPlayer.CurrentWaveOutput() + 1;
    ComboBox1->setCurrentIndex(entry >= 0 && entry < ComboBox1->count() ? entry : 0);
}

void TZPlayCfgDlg::showEvent(QShowEvent* event)
{
    FillDevices();
    QDialog::showEvent(event);
}

void TZPlayCfgDlg::Button2Click(bool closeAfter)
{
    // The reverse shift: entry 0 becomes -1. The dialog closes only for "Ok", so "Применить" lets
    // the user try another device.
    FPlayer.SetCurrentWaveOutput(ComboBox1->currentIndex() - 1);
    if (closeAfter)
        accept();
}

int ShowZPlayConfig(QWidget* monitorForm, KXBuiltInPlayer& player)
{
    TZPlayCfgDlg dialog(player, monitorForm);
    // Blocks until the dialog is closed, so it can live on the stack.
    return dialog.exec();
}
