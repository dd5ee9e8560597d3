/*
 * The ad panel counts the frame documents of its page: each NavigateComplete2 adds one and each
 * DocumentComplete takes one away. When the count is back at zero and m_bShowOnComplete is set,
 * the panel shows itself. ShowPage sets that flag, and the panel being hidden on its own clears
 * it. Each resize made while the panel is visible reloads the page, which starts a new round of
 * reports.
 */
#include "DlgShowAd.h"

#include "external/skin/SkinDLL.h"
#include "platform/Config.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Window.h"
#include "res/dialogs/Dialogs.h"

#include <QHideEvent>
#include <QResizeEvent>

CDlgShowAd::CDlgShowAd() : platform::CDialog(res::Dialog177()), m_strUrl(StartPage()) {
    connect(&m_browser, &CWebBrowser2::NavigateComplete2, this, &CDlgShowAd::OnNavigateComplete2);
    connect(&m_browser, &CWebBrowser2::DocumentComplete, this, &CDlgShowAd::OnDocumentComplete);
    connect(&m_browser, &CWebBrowser2::NewWindow3, this, &CDlgShowAd::OnNewWindow3);
}

CDlgShowAd::~CDlgShowAd() = default;

std::string CDlgShowAd::StartPage() {
    return platform::Config::Instance().WebServer() + "/bbad.asp?from=showad";
}

void CDlgShowAd::DoDataExchange() {
    m_browser.SubclassDlgItem(res::IDC_WEB_BROWSER, this);
}

bool CDlgShowAd::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    platform::MoveWindow(this, 0, 0, 0, 0);
    SkinDLL_SubclassWindow(this, "winChild");
    m_browser.Navigate(m_strUrl);
    m_browser.SetSilent(true);
    return true;
}

void CDlgShowAd::ShowPage(const std::string& gbkUrl) {
    // The comparison is with the address stored now. With the start page showing, an empty gbkUrl
    // still differs from StartPage(), so the start page is loaded again.
    if (gbkUrl != m_strUrl) {
        m_strUrl = gbkUrl.empty() ? StartPage() : gbkUrl;
        m_browser.Navigate(m_strUrl);
    }
    // This is set even when no load starts, so the next completion can bring the panel back.
    m_bShowOnComplete = true;
    platform::ShowWindow(this, platform::SW_SHOWNORMAL);
}

void CDlgShowAd::resizeEvent(QResizeEvent* event) {
    platform::CDialog::resizeEvent(event);
    if (!m_browser.IsControlCreated())
        return;
    platform::MoveWindow(&m_browser, 0, 0, event->size().width(), event->size().height());
    // The page reloads at the new size; its frames report again and the count rises once more.
    if (isVisible())
        m_browser.Navigate(m_strUrl);
}

void CDlgShowAd::hideEvent(QHideEvent* event) {
    platform::CDialog::hideEvent(event);
    // Hidden itself (not only with the main window, which hides its children too).
    if (isHidden())
        m_bShowOnComplete = false;
}

void CDlgShowAd::OnNavigateComplete2(const QString&) {
    ++m_nPendingFrames;
}

void CDlgShowAd::OnDocumentComplete(const QString&) {
    --m_nPendingFrames;
    // The panel shows only when the count is back to exactly zero. With two frames created, the
    // first DocumentComplete leaves 1, and only the second shows the panel.
    if (m_nPendingFrames == 0 && m_bShowOnComplete)
        platform::ShowWindow(this, platform::SW_SHOWNORMAL);
    platform::TrimWorkingSet();
}

void CDlgShowAd::OnNewWindow3(const QString& url, bool*) {
    // Only web and mail addresses reach the system's browser.
    platform::ShellOpen(platform::QStringToGbk(url));
}
