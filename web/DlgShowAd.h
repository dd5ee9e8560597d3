#pragma once
// The ad panel (dialog 177): a child of the main window that shows the ad page
// of the maker's web server. It shows itself once every frame of a load has
// completed, reloads its page on every resize while it is visible, and hands
// new-window requests to the system's browser.
#include "web/WebBrowser2.h"

#include "platform/Dialog.h"

#include <string>

class CDlgShowAd : public platform::CDialog {
    Q_OBJECT
public:
    CDlgShowAd();
    ~CDlgShowAd() override;

    // Makes `gbkUrl` the panel's page (the empty text: its start page) and
    // loads it, unless it is the page already shown; then shows the panel.
    void ShowPage(const std::string& gbkUrl);

    // The start page: the maker's web server, "/bbad.asp?from=showad".
    static std::string StartPage();

    // For tests.
    int PendingFrames() const { return m_nPendingFrames; }
    const std::string& Url() const { return m_strUrl; }
    CWebBrowser2& Browser() { return m_browser; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter does not close the panel
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnNavigateComplete2(const QString& url);
    void OnDocumentComplete(const QString& url);
    void OnNewWindow3(const QString& url, bool* cancel);

    CWebBrowser2 m_browser;
    int m_nPendingFrames = 0;
    std::string m_strUrl;
    // Cleared when the main window hides the panel, set again by ShowPage: a
    // page that reloads itself does not bring the panel back over the player.
    bool m_bShowOnComplete = true;
};
