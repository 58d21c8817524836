#pragma once
// The main window's right dock "InfoBar": the followed item's title (as the dock's caption),
// artist, album, genre and date as links that find the same value in the catalogue, its
// technical data, play count, rating (a click sets it) and path (a click shows the file), and
// one link per tree page that finds the item in that page of the main tree. Nothing followed:
// the texts are empty and the links do nothing.
//
// Thread rules: main thread only.

#include "items/KXFields.h"
#include "items/KXIDLists.h"
#include "mainwindow/KXFindInTreeLinks.h"

#include <QDockWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QPushButton;
class QVBoxLayout;
class TKXDataBase;
class TKXImageList;
class TRateTrackbar;

class TKXInfoBar : public QDockWidget
{
    Q_OBJECT
public:
    TKXInfoBar(TKXDataBase& dataBase, TKXImageList* treeImages, QWidget* parent = nullptr);

    TDBFieldID Item() const { return FItem; }
    void SetItem(TDBFieldID id);
    void SetFindInTreeLinks(const std::vector<TKXFindInTreeLink>& links);

    // The link's actions, each with the followed item.
    std::function<void(TDBFieldID item, TFields field)> OnFindSame;
    std::function<void(TDBFieldID item, int pageTab)> OnFindInTree;
    std::function<void(TDBFieldID item)> OnOpenFile;
    // Shown: the page links are to be built again.
    std::function<void()> OnVisibilityChanged;

    QPushButton* ValueLink(TFields field) const;
    QPushButton* FilePathLink() const { return FPath; }
    QLabel* FileInfo() const { return FFileInfo; }
    QLabel* PlayCount() const { return FPlayCount; }
    TRateTrackbar* RateBar() const { return FRate; }
    const std::vector<QPushButton*>& FindInTreeButtons() const { return FTreeLinks; }

private:
    QPushButton* NewLink(QWidget* parent);
    void SetLinkText(QPushButton* link, const QString& text);
    void ElideLink(QPushButton* link);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TKXDataBase& FDataBase;
    TKXImageList* FTreeImages;
    TDBFieldID FItem = nullptr;
    std::vector<std::pair<TFields, QPushButton*>> FValues;
    QPushButton* FPath = nullptr;
    QLabel* FFileInfo = nullptr;
    QLabel* FPlayCount = nullptr;
    TRateTrackbar* FRate = nullptr;
    QScrollArea* FTreeLinksArea = nullptr;
    QVBoxLayout* FTreeLinksLayout = nullptr;
    std::vector<QPushButton*> FTreeLinks;
};
