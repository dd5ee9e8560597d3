// A web view's page frozen while it cannot be seen, woken when it can.
#include "PageRest.h"

#include "WebLog.h"

#include <QEvent>
#include <QWindow>
#include <QWebEnginePage>
#include <QWebEngineView>

PageRest::PageRest(QWebEngineView* view) : QObject(view), m_view(view) {
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(kRestAfterMs);
    connect(&m_restTimer, &QTimer::timeout, this, &PageRest::Rest);
    m_view->installEventFilter(this);
    QWebEnginePage* page = m_view->page();
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        Update();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this] {
        m_loading = false;
        // After the page's own load reports, which may show it.
        QMetaObject::invokeMethod(this, &PageRest::Update, Qt::QueuedConnection);
    });
    WatchWindow();
    Update();
}

bool PageRest::CanBeSeen() const {
    // An unexposed window (minimised, or withdrawn by the desktop) shows nothing.
    return m_view->isVisible() && m_window && !m_window->isMinimized() && m_surface &&
           m_surface->isExposed();
}

bool PageRest::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        if (watched == m_view) {
            WatchWindow();
            Update();
        }
        break;
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        if (watched == m_window || watched == m_surface)
            Update();
        break;
    default: break;
    }
    return false;
}

void PageRest::WatchWindow() {
    QWidget* window = m_view->window();
    if (window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (m_window && m_window != m_view)
            m_window->installEventFilter(this);
    }
    // The window's surface exists once it has been shown.
    QWindow* surface = m_window ? m_window->windowHandle() : nullptr;
    if (surface != m_surface) {
        if (m_surface)
            m_surface->removeEventFilter(this);
        m_surface = surface;
        if (m_surface)
            m_surface->installEventFilter(this);
    }
}

void PageRest::Update() {
    QWebEnginePage* page = m_view->page();
    if (!page)
        return;
    // A load goes on to its end whether the page can be seen or not.
    if (CanBeSeen() || m_loading) {
        m_restTimer.stop();
        if (page->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
            qCDebug(lcWeb) << "page woken:" << page->url().host();
            page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
        }
        // A minimised window's page was told it cannot be seen.
        if (CanBeSeen())
            page->setVisible(true);
        return;
    }
    if (page->lifecycleState() == QWebEnginePage::LifecycleState::Active && !m_restTimer.isActive())
        m_restTimer.start();
}

void PageRest::Rest() {
    QWebEnginePage* page = m_view->page();
    if (!page || CanBeSeen() || m_loading)
        return;
    // The engine freezes only a page it takes for hidden; a minimised window's
    // view is still shown as far as the widgets go.
    page->setVisible(false);
    page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    qCDebug(lcWeb) << "page resting:" << page->url().host() << page->lifecycleState();
}
