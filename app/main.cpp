// The program takes no command-line options and reads no environment
// variables of its own; Qt sees only the program name and the window
// platform (see DisplayPlatform.h).
#include "DisplayPlatform.h"
#include "PlayerApp.h"

#include "download/TitleFetcher.h"
#include "platform/Composition.h"
#include "platform/Trace.h"
#include "player/ShockwaveFlash.h"

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::trace::Begin("start");
    // The embedded browser's process-wide settings exist only before the
    // application object does.
    ConfigureWebEngineProcess();
    CPlayerApp::PrepareStart();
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
    platform::trace::Mark("application made");
    platform::ChooseComposition();
    platform::trace::Mark("composition chosen");

    CPlayerApp theApp;
    theApp.InitInstance();
    // The main window's end has joined the download worker, waiting a few
    // seconds at most; one stuck on a disk that does not answer must not run
    // into the static destructors, so the process ends without them.
    if (TitleFetcher::WorkersLeftRunning())
        std::_Exit(theApp.ExitInstance());
    return theApp.ExitInstance();
}
