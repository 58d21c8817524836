#pragma once
// TNumeratorTemplates: the list of numbering templates of the paste-by-template dialog and
// its selection, without widgets: adding, deleting (the same place stays selected while it
// exists, else the last one), editing the selected template, replacing the whole list, and
// the display line of a template ("/#" as НОМЕР, "/@" as ВСЕГО, "//" as a slash).
//
// Thread rules: none of its own.

#include <QString>
#include <QStringList>

class TNumeratorTemplates
{
public:
    static constexpr const char16_t* NewTemplate = u"/#///@";

    const QStringList& Items() const { return FItems; }
    int Selected() const { return FSelected; }
    // -1 or outside the list: nothing selected.
    void Select(int index);
    QString SelectedText() const;

    // Appends the running-number template and selects it.
    void Add();
    void DeleteSelected();
    // Replaces the selected template; nothing without a selection.
    void SetSelectedText(const QString& text);
    // The whole list, with nothing selected.
    void SetItems(const QStringList& items);

    // Rich text for the list: the template described in words, numbering codes in bold.
    static QString DisplayLine(const QString& text);

private:
    QStringList FItems;
    int FSelected = -1;
};
