#pragma once
// The properties of selected catalogue items as the main window offers them: a modal window
// that holds the tag editor over the items, so that their values can be edited and written
// into the files. Its caption names what was selected (a list's title, a tree node's caption
// or "Выделение").
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"

#include <QDialog>

class TCustomKXDataSet;
class TFileEditorFrame;

class TKXPropertiesDialog final : public QDialog
{
public:
    TKXPropertiesDialog(TCustomKXDataSet& dataSet, const TDBFieldIDList& items, const QString& caption,
                        QWidget* parent = nullptr);
    TFileEditorFrame& Editor() const { return *FEditor; }

private:
    TFileEditorFrame* FEditor;
};

// Opens the window over the items without waiting (modal to its owner); nil for no items.
TKXPropertiesDialog* ShowItemProperties(TCustomKXDataSet& dataSet, const TDBFieldIDList& items,
                                        const QString& caption, QWidget* owner);
