#pragma once
// Fetches the rotating link list in the background, so that a slow or silent
// server never delays the main window; the entries arrive on the GUI thread.
#include "AdLinks.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>

class AdListLoader : public QObject {
    Q_OBJECT
public:
    using LoadedHandler = std::function<void(std::deque<AdLink> links)>;

    AdListLoader() = default;
    // Aborts a fetch still running and waits for its thread, which notices the
    // abort within about a second; a late result is dropped.
    ~AdListLoader() override;
    AdListLoader(const AdListLoader&) = delete;
    AdListLoader& operator=(const AdListLoader&) = delete;

    // Fetches and parses `url`; `onLoaded` runs on this object's thread with
    // the entries (none for any failure). One fetch per loader.
    void Start(std::string url, LoadedHandler onLoaded);
    // From Start until the entries have been handed over.
    bool Pending() const { return m_pending; }

private:
    std::thread m_thread;
    std::atomic<bool> m_abort{false};
    bool m_pending = false;
};
