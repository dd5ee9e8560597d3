#include "PlayerApp.h"

#include "Globals.h"
#include "external/qopfc/QoPfcSystem.h"
#include "external/skin/SkinDLL.h"
#include "mainwnd/BBDlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/X11InstanceMark.h"
#include "store/Catalogue.h"
#include "store/CatalogueSql.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

Q_LOGGING_CATEGORY(lcApp, "lalora.app")

namespace {

// How long a second start waits for an instance that is still starting (its
// link list, a box before its window) to show its window.
constexpr std::chrono::seconds kWaitForStartingInstance{20};
constexpr std::chrono::milliseconds kInstancePoll{50};

// Brings the running instance's main window to the front; false when none runs.
bool ActivateRunningInstance() {
    const unsigned long found = platform::FindTopLevelWindowWithProperty(
        platform::ExecutableBaseName(), PROP_INSTANCE_MARK);
    if (!found)
        return false;
    platform::ActivateX11Window(found);
    return true;
}

void StartSkinEngine() {
    for (const char* folder : {"Themes/Vantri", "Themes/VantriBB", "Themes/changeskin"})
        SkinDLL_LoadSkinResourceFromFolder(folder, kSkinPackagePassword);
    SkinDLL_Menu_EnableSkin(1);
    SkinDLL_EnableHookSkin(1);
}

struct SavedColours {
    int hue = 0;
    int saturation = 0;
    int brightness = 0;
};

// The user's skin row; the last matching row wins. Values are kept within the
// skin chooser's ranges: a damaged row must not turn every window one colour.
SavedColours ReadSavedSkin(CDbQoLite& db) {
    SavedColours colours;
    g_strSkinTexture.clear();
    std::unique_ptr<CSqlStatement> statement(db.Prepare(sql::SkinsOfUser(g_strUserId).c_str()));
    while (statement && statement->NextRow()) {
        colours.hue = std::clamp(statement->GetInt(1), -180, 180);
        colours.saturation = std::clamp(statement->GetInt(2), -100, 100);
        colours.brightness = std::clamp(statement->GetInt(3), -100, 100);
        g_strSkinTexture = statement->GetText(4);
    }
    return colours;
}

}  // namespace

bool CPlayerApp::ClaimSingleInstance() {
    if (ActivateRunningInstance())
        return false;
    if (m_instanceLock.TryAcquire())
        return true;
    // Another start holds the lock but has no window yet: it is still starting.
    // Wait for its window and bring that forward; if it ends first, take over.
    qCInfo(lcApp) << "another instance is starting; waiting for its window";
    const auto deadline = std::chrono::steady_clock::now() + kWaitForStartingInstance;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kInstancePoll);
        if (ActivateRunningInstance())
            return false;
        if (m_instanceLock.TryAcquire())
            return true;
    }
    qCWarning(lcApp) << "the starting instance showed no window in time";
    m_nExitCode = kExitInstanceNotShown;
    return false;
}

bool CPlayerApp::InitInstance() {
    m_nExitCode = kExitNormal;
    if (!ClaimSingleInstance())
        return false;
    StartSkinEngine();
    g_strUserId.clear();
    if (!g_pPfcSystem)
        g_pPfcSystem = new CQoPfcSystem;

    CBBDlg mainWindow;
    SavedColours colours;
    {
        std::unique_ptr<CDbQoLite> db = OpenCatalogue(nullptr, platform::MB_ICONERROR);
        if (!db) {
            m_nExitCode = kExitCatalogueFault;
            return false;
        }
        colours = ReadSavedSkin(*db);
    }
    SkinDLL_SetHSB(colours.hue, colours.saturation, colours.brightness);
    mainWindow.DoModal();
    return false;
}

int CPlayerApp::ExitInstance() {
    return m_nExitCode;
}
