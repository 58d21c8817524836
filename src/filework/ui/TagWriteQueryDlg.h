#pragma once
// TTagWriteQueryDlg "Запись тегов": confirms a tag write over a list of items, or offers to
// repeat the reads or writes that failed. "Да" starts the run over the items still listed.
//
// Thread rules: main thread only.

#include "filework/ui/KXUpdatePresenter.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeView;
class TKXItemListModel;

class TTagWriteQueryDlg final : public QDialog
{
public:
    TTagWriteQueryDlg(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TTagQueryDlgType type, QWidget* parent = nullptr);

    TTagQueryDlgType Type() const { return FTagQueryDlgType; }
    TDBFieldIDList Items() const;

    QLabel* Icon;
    QLabel* Question;
    QLabel* Summary;
    QTreeView* List;
    QPushButton* CancelButton;
    QPushButton* NoButton;
    QPushButton* YesButton;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void YesClick();

    TCustomKXDataSet* FDataSet;
    TTagQueryDlgType FTagQueryDlgType;
    TKXItemListModel* FModel;
};

// Nothing for an empty list; otherwise the window, shown without waiting.
void ShowTagWriteQuery(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TTagQueryDlgType type);
