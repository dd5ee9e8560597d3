/*
 * Fetches a link page once on a worker thread and parses it into links. An abort flag is shared
 * with the fetcher. The result is posted to this object's thread, where m_pending is cleared and
 * the handler runs. The destructor sets the flag and joins the thread, so no posted result
 * outlives the loader.
 */
#include "AdListLoader.h"

#include "external/qospider/QospiderApp.h"

#include <QLoggingCategory>
#include <QMetaObject>

namespace {
Q_LOGGING_CATEGORY(lcAdList, "lalora.adlist")
}

AdListLoader::~AdListLoader() {
    m_abort = true;
    if (m_thread.joinable())
        m_thread.join();
}

void AdListLoader::Start(std::string url, LoadedHandler onLoaded) {
    // The thread is never reset, so after the first Start every later call returns here.
    if (m_thread.joinable())
        return;
    m_pending = true;
    m_thread = std::thread([this, url = std::move(url), onLoaded = std::move(onLoaded)] {
        std::deque<AdLink> links;
        try {
            CQospiderApp spider;
            spider.SetAbortFlag(&m_abort);
            const std::string page = spider.FetchPage(url);
            if (!page.empty())
                links = ParseAdLinks(page);
        } catch (const std::exception& e) {
            // A broken list only means no rotating link.
            qCWarning(lcAdList) << "link list dropped:" << e.what();
            links.clear();
        }
        // After an abort the result is not posted at all.
        if (!m_abort)
            QMetaObject::invokeMethod(
                this,
                [this, onLoaded, links = std::move(links)]() mutable {
                    m_pending = false;
                    onLoaded(std::move(links));
                },
                Qt::QueuedConnection);
    });
}
