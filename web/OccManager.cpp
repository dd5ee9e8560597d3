// The process-wide control-container manager and the two kinds of site it makes.
#include "OccManager.h"

#include "CustomControlSite.h"
#include "WebBrowser2.h"
#include "WebProfile.h"

#include <QWebEnginePage>

#include <new>

namespace {

// The installed manager stays null until AfxEnableControlContainer sets it.
COccManager*& Installed() {
    static COccManager* manager = nullptr;
    return manager;
}

}  // namespace

QWebEnginePage* COccManager::CreateSite(CWebBrowser2* browser) {
    // With nothrow, a failed allocation gives null rather than throwing.
    return new (std::nothrow) QWebEnginePage(ProgramWebProfile(), browser);
}

QWebEnginePage* CCustomOccManager::CreateSite(CWebBrowser2* browser) {
    return new (std::nothrow) CCustomControlSite(browser);
}

void AfxEnableControlContainer(COccManager* manager) {
    Installed() = manager;
}

COccManager* AfxGetOccManager() {
    // A null install falls back to the default manager.
    return Installed() ? Installed() : AfxGetDefaultOccManager();
}

COccManager* AfxGetDefaultOccManager() {
    // The default manager is created on first use and lives for the whole process.
    static COccManager manager;
    return &manager;
}
