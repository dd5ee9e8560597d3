/*
 * DoDataExchange attaches the browser control and makes the dialog its input filter. OnInitDialog
 * then stretches the control over the whole dialog, loads the feedback page and makes the control
 * silent. From then on eventFilter sees the page's key presses before the page does, and turns Esc
 * into the cancel command.
 */
#include "DlgFeedback.h"

#include "external/skin/SkinDLL.h"
#include "platform/Config.h"
#include "platform/Window.h"
#include "res/dialogs/Dialogs.h"

#include <QKeyEvent>

CDlgFeedback::CDlgFeedback() : platform::CDialog(res::Dialog180()) {}

CDlgFeedback::~CDlgFeedback() = default;

std::string CDlgFeedback::Page() {
    return platform::Config::Instance().WebServer() + "/feedback.htm";
}

void CDlgFeedback::DoDataExchange() {
    m_browser.SubclassDlgItem(res::IDC_WEB_BROWSER, this);
    m_browser.AddInputFilter(this);
}

bool CDlgFeedback::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    setWindowIcon(res::LoadIcon(res::IDR_MAINFRAME_ICON));
    SkinDLL_SubclassWindow(this, "winTip");
    // The control fills the dialog: it starts at 0,0 and takes the dialog's own width and height.
    platform::MoveWindow(&m_browser, 0, 0, width(), height());
    m_browser.Navigate(Page());
    m_browser.SetSilent(true);
    return true;
}

bool CDlgFeedback::eventFilter(QObject*, QEvent* event) {
    // The dialog's Esc comes before the page's: it is the cancel command.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        SendCommand(platform::IDC_CANCEL);
        // The event is swallowed once the command is sent, so the page never gets this Esc.
        return true;
    }
    return false;
}
