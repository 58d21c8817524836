#pragma once
// TDBEditLink: the in-place editor of a catalogue list's cell in editor mode. It shows the
// field's whole text over the cell (a line, or for a multi-line field a text box taller by a
// few lines), read-only for a template column or a field a user may not change. Enter ends
// the edit (Ctrl+Enter in a multi-line field, where Enter starts a new line) and writes the
// text into the field of every selected record as one undo step of the list; Esc cancels and
// leaves the catalogue as it was. Up and Down end the edit and move to the neighbouring row;
// Left and Right do so too when the edit started by typing. Leaving the editor ends the edit.
//
// The link belongs to its list while the edit lasts and frees itself when it ends.
//
// Thread rules: main thread only.

#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TKXList;

class TDBEditLink : public QObject
{
public:
    explicit TDBEditLink(TKXList* list);
    ~TDBEditLink() override;

    // Creates and fills the editor over the cell; false when there is nothing to edit.
    bool PrepareEdit(const QModelIndex& cell);
    // Shows the editor with the focus; typed (an edit started by typing) replaces the text.
    bool BeginEdit(const QString& typed = QString());
    bool EndEdit();
    bool CancelEdit();

    QWidget* Editor() const;
    QString Text() const;
    void SetText(const QString& text);
    TFields Field() const { return FField; }
    bool ReadOnly() const { return FReadOnly; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finish();
    void PassKeyToList(int key);

    TKXList* FList;
    QPersistentModelIndex FNode;
    int FColumn = -1;
    TFields FField = fkxNull;
    bool FMultiLine = false;
    bool FReadOnly = false;
    bool FHootEdit = false;
    bool FFinished = false;
    QString FOriginal;
    TDBFieldIDList FItems;
    QPointer<QLineEdit> FLine;
    QPointer<QPlainTextEdit> FText;
};
