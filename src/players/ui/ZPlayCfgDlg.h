#pragma once
// The built-in player's small settings window "Настройки": the output device. The list holds
// "Устройство по умолчаию" (the system's default) and then every device the player found;
// "Ok" and "Применить" choose the selected entry, "Отмена" closes without a change.
//
// Thread rules: main thread only.

#include <QDialog>

class KXBuiltInPlayer;
class QComboBox;
class QLabel;
class QPushButton;

class TZPlayCfgDlg : public QDialog
{
public:
    TZPlayCfgDlg(KXBuiltInPlayer& player, QWidget* parent = nullptr);

    // Fills the list from the player and selects its current device.
    void FillDevices();
    void Button2Click(bool closeAfter);

    QLabel* Label1;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;

private:
    KXBuiltInPlayer& FPlayer;
};

// Shows the window modally over monitorForm (the application's window when nil) and returns
// its result.
int ShowZPlayConfig(QWidget* monitorForm, KXBuiltInPlayer& player);
