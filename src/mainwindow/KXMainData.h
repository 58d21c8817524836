#pragma once
// The program's shared data: the one catalogue document, the catalogue side of playing and
// the image lists every window draws from. Made before the main window and kept until the
// program ends, after the main window is gone.
//
// Thread rules: main thread only.

#include "views/document/KXDataSet.h"

#include <QString>

#include <memory>

class TKXPlayer;
class TXPImageList;

class TKXMainData
{
public:
    // The one instance.
    static TKXMainData& Instance();
    // Stops the player (its choice of driver stays stored) and frees the document.
    void Shutdown();

    TKXMainData(const TKXMainData&) = delete;
    TKXMainData& operator=(const TKXMainData&) = delete;

    TKXDataSet& KXDataSet() { return *FDataSet; }
    TKXPlayer& Player() { return *FPlayer; }

    TXPImageList& ToolImages() { return *FToolImages; }
    TXPImageList& TreeImages() { return *FTreeImages; }
    TXPImageList& RateImages() { return *FRateImages; }
    TXPImageList& Small() { return *FSmall; }
    TXPImageList& MiniToolImg() { return *FMiniToolImg; }

    // The program's folder followed by "config/".
    static QString ConfigPath();
    // The document's built-in defaults (tree pages, filters, templates, column sets).
    void LoadConfig();

private:
    TKXMainData();

    std::unique_ptr<TKXDataSet> FDataSet;
    std::unique_ptr<TKXPlayer> FPlayer;
    std::unique_ptr<TXPImageList> FToolImages, FTreeImages, FRateImages, FSmall, FMiniToolImg;
};
