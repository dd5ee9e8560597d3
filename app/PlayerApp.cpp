#include "PlayerApp.h"

#include "Globals.h"
#include "QuietTerminal.h"
#include "external/qopfc/QoPfcSystem.h"
#include "external/skin/SkinDLL.h"
#include "mainwnd/BBDlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/QtTranslations.h"
#include "platform/Trace.h"
#include "platform/TerminationRequests.h"
#include "platform/X11InstanceMark.h"
#include "res/DataFaultBox.h"
#include "store/CatalogueSession.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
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

constexpr std::array<const char*, 3> kSkinFolders = {"Themes/Vantri", "Themes/VantriBB",
                                                      "Themes/changeskin"};

void StartSkinEngine() {
    for (const char* folder : kSkinFolders)
        SkinDLL_LoadSkinResourceFromFolder(folder, kSkinPackagePassword);
    SkinDLL_Menu_EnableSkin(1);
    SkinDLL_EnableHookSkin(1);
}

struct SavedColours {
    int hue = 0;
    int saturation = 0;
    int brightness = 0;
};

// The user's skin row (the last matching one). Values are kept within the
// skin chooser's ranges: a damaged row must not turn every window one colour.
SavedColours ReadSavedSkin(store::CatalogueSession& catalogue) {
    SavedColours colours;
    g_strSkinTexture.clear();
    if (const std::optional<store::SkinRow> skin = catalogue.SavedSkin()) {
        colours.hue = std::clamp(skin->hue, -180, 180);
        colours.saturation = std::clamp(skin->saturation, -100, 100);
        colours.brightness = std::clamp(skin->brightness, -100, 100);
        g_strSkinTexture = skin->texture;
    }
    return colours;
}

// A request from outside to end (logout, shutdown, Ctrl+C): the exit steps
// the tray's "退出" runs, also while a box, a chooser or a menu waits for an
// answer; those are turned down first, as Esc would.
void EndOnRequest(CBBDlg& mainWindow) {
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
    if (mainWindow.IsWindowCreated())
        mainWindow.ExitProgram();
}

}  // namespace

store::CatalogueFile UserCatalogue() {
    return store::CatalogueFile::InFolder(g_pPfcSystem->GetDbPath(g_strUserId), g_strUserId);
}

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

void CPlayerApp::PrepareStart() {
    SkinDLL_ReadSkinResourcesAhead(kSkinFolders, kSkinPackagePassword);
    if (!g_pPfcSystem)
        g_pPfcSystem = new CQoPfcSystem;
    store::CatalogueSession::PrepareToOpen(UserCatalogue());
}

bool CPlayerApp::InitInstance() {
    m_nExitCode = kExitNormal;
    KeepTheTerminalQuiet();
    // Qt's own buttons and dialogs speak Chinese from the first box on.
    platform::UseChineseQtTexts();
    if (!ClaimSingleInstance())
        return false;
    platform::trace::Mark("single instance claimed");
    g_strUserId.clear();
    if (!g_pPfcSystem)
        g_pPfcSystem = new CQoPfcSystem;
    const store::CatalogueFile catalogue = UserCatalogue();
    // Its key is stretched beside the skin's start and the window's making
    // (already under way when PrepareStart ran: this finds it so).
    store::CatalogueSession::PrepareToOpen(catalogue);
    StartSkinEngine();
    platform::trace::Mark("skin engine started");
    CBBDlg mainWindow(catalogue);
    platform::trace::Mark("main window made (cache folder, link list asked for)");
    SavedColours colours;
    {
        std::optional<store::CatalogueSession> session = store::CatalogueSession::Open(catalogue);
        if (!session) {
            res::ShowCode1002(nullptr, platform::MB_ICONERROR);
            m_nExitCode = kExitCatalogueFault;
            return false;
        }
        colours = ReadSavedSkin(*session);
    }
    SkinDLL_SetHSB(colours.hue, colours.saturation, colours.brightness);
    mainWindow.SetSkinTexture(g_strSkinTexture);
    // Ended from outside, the program runs its exit steps too: a fetch under
    // way takes its partial file away.
    const platform::TerminationRequests endRequests(
        [&mainWindow](int) { EndOnRequest(mainWindow); });
    platform::trace::Mark("catalogue opened, skin read");
    mainWindow.DoModal();
    return false;
}

int CPlayerApp::ExitInstance() {
    return m_nExitCode;
}
