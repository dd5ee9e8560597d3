#pragma once
// The movie panel (dialog 179): a child of the main window that shows a
// cartoon page chosen in the catalogue, or its own start page. No key and no
// right button reach the page; a double click switches between the panel in
// its place and the panel filling the screen over the maximised main window.
// On a cartoon page ("title page") new-window requests are refused; on the
// start page they open in the system's browser.
#include "web/WebBrowser2.h"

#include "platform/Dialog.h"

#include <QPointer>

#include <string>

class CDlgMovie : public platform::CDialog {
    Q_OBJECT
public:
    CDlgMovie();
    ~CDlgMovie() override;

    // Makes `gbkUrl` the panel's page and loads it, unless it is the page
    // already shown; the empty text stands for the start page, and an address
    // without a scheme is an http one (CWebBrowser2::LoadableAddress). An
    // address the control would not load is refused whole: the page, and
    // whether it is a title page, stay as they were. Then shows the panel.
    void ShowPage(const std::string& gbkUrl);
    void ToggleFullScreen();

    // The start page: the maker's web server, "/bbad.asp?from=movie".
    static std::string StartPage();

    bool IsFullScreen() const { return m_bFullScreen; }
    bool IsTitlePage() const { return m_bTitlePage; }
    const std::string& Url() const { return m_strUrl; }
    CWebBrowser2& Browser() { return m_browser; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override {}      // Enter does not close the panel
    void OnCancel() override {}  // nor does Esc
    void resizeEvent(QResizeEvent* event) override;
    // PreTranslateMessage for every window of the panel, the page's included.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnNewWindow3(const QString& url, bool* cancel);
    // The window the panel lives in and comes back to.
    QWidget* MainWnd() const;

    CWebBrowser2 m_browser;
    std::string m_strUrl;
    bool m_bFullScreen = false;
    bool m_bTitlePage = false;
    bool m_bToggleQueued = false;
    QRect m_rcChild;  // the panel's place in the main window before full screen
    QPointer<QWidget> m_pParentAtCreation;
};
