#pragma once
// The user's own templates of one catalogue document. Columns, tree levels and sort settings
// hold one integer that is either a field code (0 and above) or a template ID: the template at
// list position i has the ID -1 - i. Deleting a template moves every later one down a place, so
// their IDs rise by one; OnDeleteItem tells the owner, which brings the settings that hold IDs
// up to date.
//
// Stored forms:
//   stream    one stream string: every template followed by CR LF (an empty list is the mark
//             FF FE alone); on reading CR LF, CR or LF end a line
//   joined    FormatStrs: every template followed by U+2022, so the text ends with one
//   file      a text file, one template a line, written in UTF-8 with a byte-order mark and
//             read in the encoding its mark names, or in the ANSI code page without one
//
// Thread rules: main thread only.

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

class TKXFormatStrList
{
public:
    using TOnFormatStrDelete = std::function<void(TKXFormatStrList* sender, int deletedID, int deletedIdx)>;

    TKXFormatStrList() = default;
    virtual ~TKXFormatStrList() = default;

    // The list position, not the ID; duplicates are kept. Raises EKXError, adding nothing, for
    // a template that CheckFormatStr refuses.
    int Add(const QString& formatStr);
    // Raises EKXError for a template that the stored forms cannot keep as one: a line break
    // ends a template in the stream and file forms, U+2022 in the joined form. Editors of a
    // template call it before they take the new text.
    static void CheckFormatStr(const QString& formatStr);
    // Raises EKXError for an ID that names no template.
    void Del(int itemID);
    int Count() const { return int(FItemList.size()); }
    void Clear() { FItemList.clear(); }

    QString GetFormatString(int itemID) const; // raises like Del
    QString GetShablon(int index) const;       // raises for a position outside the list
    int IndexOf(const QString& s) const;       // without regard to letter case; -1 when absent
    int ItemIDToListIdx(int itemID) const;     // -1 when the ID names no template
    static int ListIdxToItemID(int listIdx) { return -1 - listIdx; }

    QString Preview(const QString& fmtString) const;
    QString Preview(int fmtstrID) const;

    QString FormatStrs() const;
    void SetFormatStrs(const QString& text); // a piece after the last separator is dropped

    bool SaveToStream(QIODevice& stream) const;
    bool LoadFromStream(QIODevice& stream);
    bool SaveToFile(const QString& fileName) const;
    bool LoadFromFile(const QString& fileName);

    TOnFormatStrDelete OnDeleteItem;
    const QChar FieldDelemiter = QChar(0x2022);

private:
    QStringList FItemList;
};

// A list as one text, every line followed by CR LF (the stream form above, and the catalogue
// file's other line lists); and back: CR LF, CR or LF end a line, a last line without an end
// counts too.
QString ListText(const QStringList& items);
QStringList TextLines(const QString& text);

// The list that the tree pages keep their level templates in.
class TDSFormatStrList : public TKXFormatStrList
{
};
