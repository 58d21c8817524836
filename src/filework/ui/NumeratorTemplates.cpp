/*
 * Keeps the template list and a selected index that is either -1 or a valid position, which lets
 * the other methods index the list after a single sign test.
 */
#include "filework/ui/NumeratorTemplates.h"

#include "templates/KXTemplates.h"

void TNumeratorTemplates::Select(int index)
{
    FSelected = index >= 0 && index < FItems.size() ? index : -1;
}

QString TNumeratorTemplates::SelectedText() const
{
    return FSelected >= 0 ? FItems[FSelected] : QString();
}

void TNumeratorTemplates::Add()
{
    FItems << QString::fromUtf16(NewTemplate);
    FSelected = int(FItems.size()) - 1;
}

void TNumeratorTemplates::DeleteSelected()
{
    if (FSelected < 0)
        return;
    FItems.removeAt(FSelected);
    // With three items and index 2 selected, two remain and the selection moves to 1; deleting the
    // only item gives -1.
    if (FSelected >= FItems.size())
        FSelected = int(FItems.size()) - 1;
}

void TNumeratorTemplates::SetSelectedText(const QString& text)
{
    if (FSelected >= 0)
        FItems[FSelected] = text;
}

void TNumeratorTemplates::SetItems(const QStringList& items)
{
    FItems = items;
    FSelected = -1;
}

QString TNumeratorTemplates::DisplayLine(const QString& text)
{
    // The template's own text is shown as text, never as markup.
    QString line = DescribeTemplate(text).toHtmlEscaped();
    // If the description leaves "/#///@" as it is, this gives "/#//@", and the next two lines make
    // it НОМЕР, a slash and ВСЕГО.
    line.replace(QStringLiteral("//"), QStringLiteral("/"));
    line.replace(QStringLiteral("/#"), QStringLiteral("<b>НОМЕР</b>"));
    line.replace(QStringLiteral("/@"), QStringLiteral("<b>ВСЕГО</b>"));
    return line;
}
