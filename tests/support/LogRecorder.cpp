/*
 * Captures one Qt logging category through a process-wide message handler and global state guarded
 * by a mutex, which is why only one recorder may live at a time. The constructor sets the
 * category, switches all its levels on and installs Record, keeping the previous handler; messages
 * of the category are stored as GBK, and all others go to that previous handler. The destructor
 * puts back the previous handler and the default filter rules.
 */
#include "LogRecorder.h"

#include "platform/Gbk.h"

#include <QLoggingCategory>
#include <QString>

#include <mutex>

namespace testsupport {
namespace {

// The handler is process-wide and messages may come from any thread.
std::mutex g_mutex;
std::string g_category;
std::vector<std::string> g_messages;
QtMessageHandler g_previous = nullptr;

// The lock is released before forwarding, so the previous handler never runs while the mutex is
// held.
void Record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        std::lock_guard lock(g_mutex);
        if (context.category && g_category == context.category) {
            g_messages.push_back(platform::QStringToGbk(message));
            return;
        }
    }
    if (g_previous)
        g_previous(type, context, message);
}

}  // namespace

LogRecorder::LogRecorder(std::string category) {
    {
        std::lock_guard lock(g_mutex);
        g_category = std::move(category);
        g_messages.clear();
    }
    QLoggingCategory::setFilterRules(QString::fromStdString(g_category) + "=true");
    g_previous = qInstallMessageHandler(Record);
}

LogRecorder::~LogRecorder() {
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
    std::lock_guard lock(g_mutex);
    g_category.clear();
    g_messages.clear();
}

std::vector<std::string> LogRecorder::Messages() const {
    std::lock_guard lock(g_mutex);
    return g_messages;
}

void LogRecorder::Clear() {
    std::lock_guard lock(g_mutex);
    g_messages.clear();
}

}  // namespace testsupport
