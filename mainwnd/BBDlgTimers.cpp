// The main window's two timers (the start-up tick that completes the set-up
// one second after the window appears, and the link rotation) and the
// updater: its start and its acknowledgement.
#include "BBDlg.h"

#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "res/dialogs/Dialogs.h"
#include "settings/Updater.h"

using namespace res;

void CBBDlg::OnTimer(unsigned id) {
    if (id == IDT_STARTUP)
        OnStartupTick();
    else if (id == IDT_ADLINK)
        OnAdLinkTick();
}

void CBBDlg::OnStartupTick() {
    // Once: however long the steps take, no second tick comes.
    m_timers.KillTimer(IDT_STARTUP);
    settings::StartUpdater(false);
    // A panel that a quick first click already made is kept.
    if (!m_pDlgShowAd)
        CreateAdPanel();
    ShowAdPanel(m_strShowAdUrl);
    if (!m_pDlgPlayer)
        CreatePlayerPanel();
    HidePlayerPanel();
    if (!m_pDlgMovie)
        CreateMoviePanel();
    ResetMoviePanel();
    LayoutControls();
    FillCatalogueTree("1");
    FillHomeTree("1");
    m_browser.Navigate(platform::Config::Instance().WebServer() + "/bbt.asp?from=shop");
    m_browser.SetSilent(true);
}

void CBBDlg::OnAdLinkTick() {
    if (m_adList.empty())
        return;
    if (m_adPos == m_adList.end())
        m_adPos = m_adList.begin();
    m_strAdUrl = m_adPos->strUrl;
    SetDlgItemText(IDC_LINK_TEXT, m_adPos->strText);
    ++m_adPos;
    platform::TrimWorkingSet();
}

void CBBDlg::OnOnlineUpgrade() {
    settings::StartUpdater(true);
}

void CBBDlg::OnCopyData(quint64 /*dwData*/, const QByteArray& data) {
    // A second acknowledgement after the first has ended the program finds nothing to end.
    if (settings::IsUpdaterAcknowledgement(data) && IsWindowCreated())
        ExitProgram();
}
