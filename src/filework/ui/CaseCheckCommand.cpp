/*
 * Wraps the letter-case check as a menu action and as a direct call, both ending in ShowCaseCheck
 * on the document's database.
 */
#include "filework/ui/CaseCheckCommand.h"

#include "controls/KXIconTheme.h"
#include "filework/KXViewServices.h"
#include "filework/ui/RegCheckDlg.h"

#include <QAction>

QString CaseCheckCommandCaption()
{
    return QStringLiteral("Привести регистр имен файлов в базе данных в соответствие с ФС");
}

int RunCaseCheckCommand(TCustomKXDataSet& document, void* documentTag, QWidget* owner)
{
    return ShowCaseCheck(document.DataBase(), documentTag, owner);
}

QAction* CreateCaseCheckAction(QObject* parent, std::function<TCustomKXDataSet*()> document,
                               std::function<void*()> documentTag, QWidget* owner)
{
    auto* action = new QAction(ThemeIcon(QStringLiteral("format-text-lowercase")), CaseCheckCommandCaption(), parent);
    // document and documentTag are called at each trigger, not at creation, so the action follows
    // whatever they return at that moment; owner is kept as a plain pointer and must outlive the
    // action.
    QObject::connect(action, &QAction::triggered, action, [document, documentTag, owner] {
        if (TCustomKXDataSet* dataSet = document ? document() : nullptr)
            RunCaseCheckCommand(*dataSet, documentTag ? documentTag() : nullptr, owner);
    });
    return action;
}
