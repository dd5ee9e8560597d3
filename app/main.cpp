// The program takes no command-line options and reads no environment
// variables of its own; Qt sees only the program name and the window
// platform (see DisplayPlatform.h).
#include "DisplayPlatform.h"
#include "PlayerApp.h"

#include "player/ShockwaveFlash.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The embedded browser's process-wide settings exist only before the
    // application object does.
    ConfigureWebEngineProcess();
    std::vector<std::string> qtArguments =
        QtArguments({argv, argv + argc}, CurrentDisplayEnvironment());
    std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());
    QApplication application(qtArgc, qtArgv.data());
    // Windows come and go before the main window exists (the data-fault boxes);
    // the end of the main window's run ends the program, nothing else.
    QApplication::setQuitOnLastWindowClosed(false);

    CPlayerApp theApp;
    theApp.InitInstance();
    return theApp.ExitInstance();
}
