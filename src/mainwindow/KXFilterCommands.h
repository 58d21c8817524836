#pragma once
// The commands that select or find items by the document's saved filters: select the rows of
// the active list that pass, show those rows in the list (or its redirect list), or show the
// catalogue's items that pass in the main list as a search result. A filter nobody passes is
// told by a toast and leaves the lists as they were; the list commands do nothing when the
// active control is not a catalogue list.
//
// Thread rules: main thread only.

#include <QString>
#include <QStringList>

#include <functional>

class TCustomKXDocument;
class TKXList;

class TKXFilterCommands
{
public:
    static constexpr int FoundImageIndex = 104;

    explicit TKXFilterCommands(TCustomKXDocument& document) : FDocument(document) {}

    // The focused catalogue list, nil when the active control is something else.
    std::function<TKXList*()> ActiveList;
    // The list of the active page tab.
    std::function<TKXList*()> MainList;
    std::function<void(const QString& text, int imageIndex)> Toast;

    // The names of the document's filters, in their order.
    QStringList FilterNames() const;

    void SelectByFilter(const QString& filterName);
    void FiltrateList(const QString& filterName);
    void FiltrateBase(const QString& filterName);

    static QString NoneInListText(const QString& filterName);
    static QString NoneInBaseText(const QString& filterName);

private:
    void TellUser(const QString& text) const;

    TCustomKXDocument& FDocument;
};
