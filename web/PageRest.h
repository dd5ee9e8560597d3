#pragma once
// Lets a web page rest while nobody can see it: the page of a view that is
// hidden (its panel, or the whole window sent to the tray) or whose window is
// minimised or withdrawn is frozen (the engine's page lifecycle: no script, timers or
// animations run) once it has stayed out of sight a moment, and woken to active the moment it can
// be seen again. A page still loading finishes its load first, so that its load reports come as
// before and it is ready when shown. Freezing keeps the page's document, so nothing it shows or
// holds changes; pages are never discarded here, as waking a discarded page loads it again.
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebEngineView;
class QWidget;
class QWindow;

class PageRest : public QObject {
    Q_OBJECT
public:
    // Watches `view` (and the page it has now) for the rest of its life.
    explicit PageRest(QWebEngineView* view);

    // How long a page stays out of sight before it rests: a panel flipped
    // away and back at once, or a page a moment after its load, keeps running.
    static constexpr int kRestAfterMs = 1000;

    // Whether the view can be seen: shown, its window neither hidden, minimised
    // nor withdrawn.
    bool CanBeSeen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update();
    void Rest();
    void WatchWindow();

    QWebEngineView* m_view;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_surface;
    QTimer m_restTimer;
    bool m_loading = false;
};
