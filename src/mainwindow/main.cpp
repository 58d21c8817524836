#include "controls/KXIconTheme.h"
#include "mainwindow/KXProgramStart.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvex"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    UseProgramIconTheme(); // the theme and every folder that may hold it
    return RunProgram(app);
}
