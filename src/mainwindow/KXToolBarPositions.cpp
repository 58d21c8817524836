/*
 * Keeps the window's layout as one binary value that Qt writes and reads itself. Saving and
 * loading build the same key path and pass the same version number, which lets a stored layout be
 * found and accepted again.
 */
#include "mainwindow/KXToolBarPositions.h"

#include "platform/Registry.h"

#include <QMainWindow>

namespace {

const QString SubKey = QStringLiteral("ToolBars");
const QString StateValue = QStringLiteral("WindowState");
// restoreState refuses a state saved under another number, so changing this drops stored layouts.
constexpr int StateVersion = 1;

QString KeyOf(const QString& rootKey) { return QStringLiteral("\\") + rootKey + u'\\' + SubKey; }

} // namespace

bool LoadToolBarPositions(QMainWindow& window, const QString& rootKey)
{
    TRegistry registry;
    if (!registry.KeyExists(KeyOf(rootKey)) || !registry.OpenKeyReadOnly(KeyOf(rootKey)))
        return false;
    const QByteArray state = registry.ReadBinaryData(StateValue);
    return !state.isEmpty() && window.restoreState(state, StateVersion);
}

void SaveToolBarPositions(const QMainWindow& window, const QString& rootKey)
{
    TRegistry registry;
    if (registry.OpenKey(KeyOf(rootKey), true))
        registry.WriteBinaryData(StateValue, window.saveState(StateVersion));
}
