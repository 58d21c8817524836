#pragma once
// TKXListTopInfoLine: the one-line strip a catalogue list shows above its header: on the left
// the status text with the statistics of the filling and of the selection, on the right the
// mini toolbar (TMToolbar) whose hot button's hint replaces the status, right-aligned and
// underlined. The strip is painted off-screen and copied in one step. A right click anywhere
// on it outside the toolbar pops up the column-set menu when one is installed.
//
// ListStatusText renders the list status and hint templates through the catalogue's
// statistics formatter.
//
// Thread rules: main thread only.

#include "views/list/KXListMiniTool.h"

#include "items/KXIDLists.h"

#include <QWidget>

class QMenu;
class TKXDataBase;
class TKXImageList;

extern const QString ListStatusTemplate;
extern const QString ListHintTemplate;

QString ListStatusText(TKXDataBase& db, const TDBFieldIDList& all, const TDBFieldIDList& selected,
                       const QString& templ, const QString& title, const QString& kindCaption);

// The status of one template over a filling that stays while the selection changes: the
// figures of all rows are worked out once per filling (Invalidate when the rows or their
// values change), those of the selection at every call. The text is the one ListStatusText
// gives.
class TKXListStatusCache
{
public:
    explicit TKXListStatusCache(const QString& templ) : FTemplate(templ) {}
    void Invalidate() { FValid = false; }
    QString Render(TKXDataBase& db, const TDBFieldIDList& all, const TDBFieldIDList& selected, const QString& title,
                   const QString& kindCaption);

private:
    QString FTemplate;
    QString FAllRows; // the template with the figures of all rows in, the selection's codes left
    bool FValid = false;
};

// The image list every new list's toolbar gets (Breeze icons until the main window sets its own).
TKXImageList* DefaultMiniToolImages();
void SetDefaultMiniToolImages(TKXImageList* images);

class TKXListTopInfoLine : public QWidget
{
public:
    explicit TKXListTopInfoLine(QWidget* list);

    TMToolbar& Toolbar() { return FToolbar; }
    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    // What the strip shows: the hot button's hint, else the status.
    QString ShownText() const;
    // The menu a right click pops up (with the list as popup component).
    QMenu* ColSetPopup = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PlaceToolbar();

    TMToolbar FToolbar;
    QString FText;
};
