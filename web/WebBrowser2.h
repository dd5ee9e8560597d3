#pragma once
// The WebBrowser control: one web page in a window of the program, hosted in
// the page its manager makes (a CCustomControlSite; see there for what every
// page of the program can and cannot do).
//
// Constructing a CWebBrowser2 installs its own CCustomOccManager process-wide;
// destroying it puts the default manager back. The control itself is created
// in place of a dialog's template control (SubclassDlgItem) or by Create, and
// its site always comes from the browser's own manager.
//
// Events (Qt signals, raised on the GUI thread):
// - BeforeNavigate2(url): the page or a frame is about to load url.
// - NavigateComplete2(url): a frame's document (the top one included) has
//   been created; a frameset page raises one per frame.
// - DocumentComplete(url): that document has completed, or was left before it
//   did. Each NavigateComplete2 is followed by exactly one DocumentComplete; the
//   top document's comes after those of its frames.
// - NewWindow2(), then NewWindow3(url, cancel): the page asks for a new window
//   for url. The control opens no window of its own either way; a handler
//   that opens url elsewhere leaves *cancel alone, one that refuses sets it.
// A load that fails shows the program's own page for it (see
// CCustomControlSite), reported like any page.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CCustomControlSite;
class CCustomOccManager;
class QWebEnginePage;
class QWebEngineView;

namespace platform {
class CDialog;
}

class CWebBrowser2 : public QWidget {
    Q_OBJECT
public:
    CWebBrowser2();
    ~CWebBrowser2() override;

    // Creates the control in place of template control `id` of `parent`
    // (its place, size and visibility); false without such a control.
    bool SubclassDlgItem(int id, platform::CDialog* parent);
    // Creates the control as a child of `parent` at `rect`.
    bool Create(QWidget* parent, const QRect& rect, int id);
    bool IsControlCreated() const { return m_site != nullptr; }

    // Navigate with no flags, target frame, post data or headers, to the
    // LoadableAddress of `gbkUrl`; an address without one is refused and
    // leaves the page as it is.
    void Navigate(const std::string& gbkUrl);
    // What the control loads for an address: a web address (http, https;
    // about:blank) as it is, and one without a scheme ("www.example.com/a",
    // "host:8080/a") as an http address, as a typed address is taken. Empty
    // for anything else: a local file or path, a script address, another
    // scheme.
    static std::string LoadableAddress(const std::string& gbkUrl);
    // The Silent property: the control shows no dialogs of its own.
    void SetSilent(bool silent);
    bool GetSilent() const { return m_bSilent; }
    // The address of the top document (GBK), empty before the first load.
    std::string GetLocationURL() const;

    // Lets `filter` see the input events of the page's windows (keys and mouse)
    // before the page does, now and after the engine replaces its windows.
    void AddInputFilter(QObject* filter);

    // The control's parts; null before the control is created. The site is a
    // CCustomControlSite unless another manager made it.
    QWebEnginePage* Site() const { return m_site; }
    CCustomControlSite* CustomSite() const;
    QWebEngineView* View() const { return m_view; }

signals:
    void BeforeNavigate2(const QString& url);
    void NavigateComplete2(const QString& url);
    void DocumentComplete(const QString& url);
    void NewWindow2();
    void NewWindow3(const QString& url, bool* cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool CreateControl();
    void FilterInputOf(QWidget* pageWindow);
    void OnNewWindowRequested(const QString& url);

    std::unique_ptr<CCustomOccManager> m_pOccManager;
    QWebEngineView* m_view = nullptr;
    QWebEnginePage* m_site = nullptr;
    std::vector<QPointer<QObject>> m_inputFilters;
    bool m_bSilent = false;
};
