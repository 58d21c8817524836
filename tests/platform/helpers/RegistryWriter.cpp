// registry_writer <hive file> <value prefix> <count>: writes <count> string values named
// <prefix><n> into HKEY_CURRENT_USER\Software\Test, one write each, as a second process.
#include "platform/Registry.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    TRegistryHive hive(args.at(1));
    TRegistry reg(hive);
    if (!reg.OpenKey(QStringLiteral("Software\\Test"), true))
        return 1;
    const int count = args.at(3).toInt();
    for (int i = 0; i < count; ++i)
        reg.WriteString(args.at(2) + QString::number(i), QStringLiteral("значение %1").arg(i));
    return 0;
}
