#include "Connection.h"

#include "platform/FileSystem.h"
#include "platform/Gbk.h"

#include <QLoggingCategory>

// Silent unless enabled: "lalora.store.info=true" shows the files that would not
// open and the statements that failed (the program goes on as if no row had
// come); "lalora.store.debug=true" also every open, statement and close.
Q_LOGGING_CATEGORY(lcStore, "lalora.store", QtWarningMsg)

namespace store {
namespace {

constexpr const char* kSchemaProbe = "SELECT count(*) FROM sqlite_master";

// Open runs no query, so a file the key does not decrypt (another key, a plain
// database, random bytes) opens "successfully". Reading the schema proves the
// key fits; an empty schema (an empty or zero-byte file) is no file of ours
// either. A file cut short fails here too: its header names more pages than
// the file holds.
bool KeyFits(CDbQoLite& db) {
    std::unique_ptr<CSqlStatement> probe(db.Prepare(kSchemaProbe));
    return probe && probe->NextRow() && probe->GetInt(0) > 0;
}

QString Text(const std::string& gbk) {
    return platform::GbkToQString(gbk);
}

}  // namespace

std::optional<Connection> Connection::OpenExisting(const std::string& path, const char* key) {
    if (!platform::FindFile(path)) {
        qCInfo(lcStore).noquote() << "no file at" << Text(path);
        return std::nullopt;
    }
    auto db = std::make_unique<CDbQoLite>();
    if (!db->Open(path.c_str(), key) || !KeyFits(*db)) {
        qCInfo(lcStore).noquote() << "the key does not read" << Text(path);
        return std::nullopt;
    }
    qCDebug(lcStore).noquote() << "open" << Text(path);
    return Connection(std::move(db));
}

Connection::Connection(std::unique_ptr<CDbQoLite> db) : m_db(std::move(db)) {}

Connection::~Connection() {
    if (m_db)
        qCDebug(lcStore).noquote() << "close" << Text(m_db->Path());
}

bool Connection::ForEachRow(const std::string& sql,
                            const std::function<void(CSqlStatement&)>& read) {
    qCDebug(lcStore).noquote() << "query" << Text(sql);
    std::unique_ptr<CSqlStatement> statement(m_db->Prepare(sql.c_str()));
    bool any = false;
    while (statement->NextRow()) {
        any = true;
        read(*statement);
    }
    return any;
}

bool Connection::Execute(const std::string& sql) {
    qCDebug(lcStore).noquote() << "execute" << Text(sql);
    const bool done = m_db->ExecuteSql(sql.c_str());
    if (!done)
        qCInfo(lcStore).noquote() << "failed:" << Text(sql);
    return done;
}

}  // namespace store
