#pragma once
// The feedback dialog (dialog 180): a modal pop-up with the feedback page of
// the maker's web server. Esc (also typed into the page) closes it; Enter
// does not.
#include "web/WebBrowser2.h"

#include "platform/Dialog.h"

#include <string>

class CDlgFeedback : public platform::CDialog {
    Q_OBJECT
public:
    CDlgFeedback();
    ~CDlgFeedback() override;

    // The maker's web server, "/feedback.htm".
    static std::string Page();

    CWebBrowser2& Browser() { return m_browser; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter does not close the dialog
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CWebBrowser2 m_browser;
};
