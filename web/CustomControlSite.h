#pragma once
// The page a browser control is hosted in ("control site"), made by
// CCustomOccManager, with the host customisation every page of the program
// gets: its script alerts and confirmations are the program's own information
// box titled "Lalora" (OK only), it has no window.external, F5 and Ctrl with
// O, P or N never reach it (TranslateAccelerator), and it never opens a
// window of its own: a new-window request is reported and goes no further.
//
// It also reports each frame's document: a small script that runs in every
// frame, in a script world of its own the page cannot reach, tells when the
// document was created (NavigateComplete2) and when it completed or was left
// before completing (DocumentComplete). Its reports carry a secret the page
// cannot read. Every NavigateComplete2 is followed by exactly one
// DocumentComplete for the same document, also when the page goes away or the
// page's process ends, so that counts kept from them return to zero.
//
// A page that cannot be loaded at all (no server, a reset, a refused name)
// is replaced by the program's own friendly page, with a link that tries the
// address again, instead of the engine's error page.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWebEnginePage>

#include <chrono>

class CWebBrowser2;
class QKeyEvent;

class CCustomControlSite : public QWebEnginePage {
    Q_OBJECT
public:
    // Script boxes of all pages together: once this many are open or have
    // closed within kBoxWindow, further ones are dropped (an alert returns at
    // once, a confirmation answers no) until the oldest of them leaves the
    // window. Pages that alert in a loop cannot hold the program, however many
    // are loaded. A page that is not on screen (a hidden panel) shows none.
    static constexpr std::size_t kMaxBoxes = 3;
    static constexpr std::chrono::seconds kBoxWindow{10};
    // Forgets the boxes shown so far (a test starts with the whole allowance).
    static void ForgetScriptBoxes();
    // Documents reported as created and not yet completed, at most; a page
    // that makes frames without end gets no reports for the surplus.
    static constexpr int kMaxPendingFrames = 4096;

    explicit CCustomControlSite(CWebBrowser2* browser);
    ~CCustomControlSite() override;

    // IDocHostUIHandler::TranslateAccelerator for a key event on its way to
    // the page: true swallows it. Reads the keys' physical state, not the key
    // the event carries.
    bool TranslateAccelerator(const QKeyEvent& event) const;
    // IDocHostShowUI::ShowMessage: the page's text in the program's box.
    void ShowMessage(const QString& text);

    // The control's Silent property: no browser dialogs of its own (prompts
    // are answered as cancelled). Script alerts and confirmations still show.
    void SetSilent(bool silent) { m_bSilent = silent; }
    bool IsSilent() const { return m_bSilent; }
    // A message box of this page is open (a nested event loop runs in it).
    bool IsShowingMessage() const { return m_nBoxDepth > 0; }
    int PendingFrames() const { return static_cast<int>(m_pendingFrames.size()); }

signals:
    void BeforeNavigate2(const QString& url);
    void NavigateComplete2(const QString& url);
    void DocumentComplete(const QString& url);
    // The page asked for a new window (a link with a target, window.open).
    void NewWindowRequested(const QString& url);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void InstallScripts();
    void OnFrameReport(const QString& json);
    // Completes every document still pending (the page left them silently).
    void CompletePendingFrames();
    bool MayShowBox();
    void ShowLoadFailedPage(const QUrl& failed);

    QPointer<CWebBrowser2> m_pBrowser;
    QString m_reportPrefix;
    QHash<QString, QString> m_pendingFrames;  // document id → its address
    int m_nBoxDepth = 0;
    bool m_bSilent = false;
    // The next top-level data: document is the program's own page.
    bool m_bOwnPageComing = false;
};
