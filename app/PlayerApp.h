#pragma once
// The application: one instance per executable name, the skin engine, the
// catalogue check and the saved colours, then the main window's modal run.
#include "platform/X11InstanceMark.h"
#include "store/CatalogueFile.h"

// How the process ends, for whoever started it.
enum PlayerExitCode : int {
    kExitNormal = 0,           // ran and ended, or brought the running instance forward
    kExitCatalogueFault = 1,   // the catalogue is missing or unreadable (CODE:1002)
    kExitInstanceNotShown = 2  // another start holds the lock but never showed a window
};

// The program user's catalogue: "VantriBB.dat" in the folder the support
// library names for g_strUserId (g_pPfcSystem must exist). Start-up forms it
// once and hands it to the main window.
store::CatalogueFile UserCatalogue();

class CPlayerApp {
public:
    // Starts what InitInstance would wait for, each on a thread of its own,
    // while the application object is made: the skin read and the
    // catalogue's key stretched. InitInstance takes what they made.
    static void PrepareStart();
    // Always false: when it returns the process ends (there is no loop of its own).
    bool InitInstance();
    // The process's exit code.
    int ExitInstance();

private:
    // True when this process is to be the running instance; otherwise the
    // running one has been brought forward (or never came) and this one ends.
    bool ClaimSingleInstance();

    platform::InstanceLock m_instanceLock;
    int m_nExitCode = kExitNormal;
};
