#include "mainwindow/KXMainData.h"

#include "browse/KXTreePages.h"
#include "controls/KXIconTheme.h"
#include "controls/XPImageList.h"
#include "mainwindow/KXTreeIconNames.h"
#include "players/KXPlayer.h"

#include "platform/Registry.h"

#include <QCoreApplication>

namespace {

// The command pictures, by index; the side button of the page tabs uses "tab-new".
const QStringList ToolIconNames = {
    QStringLiteral("document-new"),   QStringLiteral("document-open"),  QStringLiteral("document-save"),
    QStringLiteral("document-save-as"), QStringLiteral("edit-undo"),    QStringLiteral("edit-redo"),
    QStringLiteral("edit-cut"),       QStringLiteral("edit-copy"),      QStringLiteral("edit-paste"),
    QStringLiteral("edit-find"),      QStringLiteral("edit-find-replace"), QStringLiteral("media-playback-start"),
    QStringLiteral("media-playback-pause"), QStringLiteral("media-playback-stop"), QStringLiteral("media-skip-forward"),
    QStringLiteral("media-skip-backward"), QStringLiteral("tab-new"),  QStringLiteral("tab-close"),
    QStringLiteral("configure"),      QStringLiteral("help-about"),     QStringLiteral("application-exit"),
    QStringLiteral("folder-open"),    QStringLiteral("list-add"),       QStringLiteral("view-refresh"),
};

std::unique_ptr<TXPImageList> IconList(int size, const QStringList& names)
{
    UseProgramIconTheme(); // the data is made before any window has asked for an icon
    auto list = std::make_unique<TXPImageList>(size, size);
    list->AddThemeIcons(names);
    return list;
}

} // namespace

TKXMainData::TKXMainData()
    : FDataSet(std::make_unique<TKXDataSet>()),
      FPlayer(std::make_unique<TKXPlayer>(&FDataSet->DataBase())),
      FToolImages(IconList(16, ToolIconNames)),
      FTreeImages(IconList(16, TreeIconNames())),
      FRateImages(IconList(14, {QStringLiteral("rating"), QStringLiteral("rating-unrated")})),
      FSmall(IconList(16, TreeIconNames())),
      FMiniToolImg(IconList(12, {QStringLiteral("view-filter"), QStringLiteral("edit-find"),
                                 QStringLiteral("view-sort-ascending"), QStringLiteral("tab-close")}))
{
    FDataSet->OnGetImageIndex = [](TCustomKXDocument*, int fieldId, int& imageIndex) {
        imageIndex = FieldImageIndex(fieldId);
    };
}

TKXMainData& TKXMainData::Instance()
{
    static TKXMainData* const data = [] {
        // Whoever forgets to shut the module down, the player's watch thread is stopped while
        // the application still stands, never during the process's exit.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { Instance().Shutdown(); });
        return new TKXMainData;
    }();
    return *data;
}

void TKXMainData::Shutdown()
{
    if (!FPlayer)
        return;
    // The chosen driver is let go first, so that the built-in player closes its sound; the
    // player's watch thread gives up any wait on the main thread when the player goes.
    const QString driverKey = FPlayer->Control() ? FPlayer->Control()->KeyName() : QString();
    FPlayer->SetControl(nullptr);
    FPlayer.reset();
    if (!driverKey.isEmpty()) {
        TRegistry registry;
        if (registry.OpenKey(QStringLiteral("\\Software\\BROX\\Korvex"), true))
            registry.WriteString(QStringLiteral("Palyer"), driverKey);
    }
    FDataSet.reset();
}

QString TKXMainData::ConfigPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/config/");
}

void TKXMainData::LoadConfig()
{
    FDataSet->LoadAdditionalData(ConfigPath());
}
