/*
 * Opens the program's encrypted SQLite files through CDbQoLite and runs SQL on them, logging to
 * lcStore. OpenExisting takes a program path and never creates a file. OpenFile takes a native
 * path and may create one. Both prove the key by reading a schema count, while InMemory skips that
 * check. One-off texts (ForEachRow, Execute) are prepared per call and released on return. Kept
 * texts (Query, Run, QueryInteger) are cached in m_prepared by their SQL and reset after each use.
 * Transaction issues BEGIN and COMMIT through Run and rolls back in its destructor unless Commit
 * succeeded.
 */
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
// These go through Prepared like any kept text, so each of BEGIN, COMMIT and ROLLBACK is compiled
// once per connection.
constexpr const char* kBegin = "BEGIN";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
// As a native path this gives SQLite a private in-memory database.
constexpr const char* kMemory = ":memory:";

// Open runs no query, so a file the key does not decrypt (another key, a plain
// database, random bytes) opens "successfully". Reading the schema proves the
// key fits; an empty schema (an empty or zero-byte file) is no file of ours
// either. A file cut short fails here too: its header names more pages than
// the file holds.
bool KeyFits(CDbQoLite& db) {
    // A probe that did not compile (a key that does not fit) has no statement, so NextRow reports
    // no row and the result is false.
    std::unique_ptr<CSqlStatement> probe(db.Prepare(kSchemaProbe));
    return probe && probe->NextRow() && probe->GetInt(0) > 0;
}

// Paths and SQL are GBK, so log lines convert them before printing.
QString Text(const std::string& gbk) {
    return platform::GbkToQString(gbk);
}

}  // namespace

std::optional<Connection> Connection::OpenExisting(const std::string& path, const char* key) {
    // Testing existence first lets the log tell a missing file apart from a key that does not read
    // it.
    if (!platform::FindFile(path)) {
        qCInfo(lcStore).noquote() << "no file at" << Text(path);
        return std::nullopt;
    }
    auto db = std::make_unique<CDbQoLite>();
    // On either failure db goes out of scope and its destructor closes the engine handle.
    if (!db->Open(path.c_str(), key) || !KeyFits(*db)) {
        qCInfo(lcStore).noquote() << "the key does not read" << Text(path);
        return std::nullopt;
    }
    qCDebug(lcStore).noquote() << "open" << Text(path);
    return Connection(std::move(db));
}

void Connection::PrepareToOpen(const std::string& path, const char* key) {
    // A missing file has no salt to read, so no stretching is started for it.
    if (platform::FindFile(path))
        CDbQoLite::PrepareKey(path.c_str(), key);
}

std::optional<Connection> Connection::OpenFile(const std::filesystem::path& file, const char* key,
                                               bool create) {
    const QString shown = QString::fromStdString(file.string());
    // The error_code overload reports an unreadable location as not existing instead of throwing.
    std::error_code error;
    const bool existed = std::filesystem::exists(file, error);
    if (!existed && !create) {
        qCInfo(lcStore).noquote() << "no file at" << shown;
        return std::nullopt;
    }
    auto db = std::make_unique<CDbQoLite>();
    // A file created just now has an empty schema (count 0), which KeyFits would reject, so only a
    // file that existed is probed.
    if (!db->OpenNative(file.string(), key, create) || (existed && !KeyFits(*db))) {
        qCInfo(lcStore).noquote() << "the key does not read" << shown;
        return std::nullopt;
    }
    qCDebug(lcStore).noquote() << "open" << shown;
    return Connection(std::move(db));
}

Connection Connection::InMemory() {
    auto db = std::make_unique<CDbQoLite>();
    // The null key skips sqlite3_key, so the memory database is not encrypted.
    db->OpenNative(kMemory, nullptr, true);
    return Connection(std::move(db));
}

Connection::Connection(std::unique_ptr<CDbQoLite> db) : m_db(std::move(db)) {}

Connection::~Connection() {
    // A moved-from Connection has a null m_db, so only the current owner logs the close.
    if (m_db)
        qCDebug(lcStore).noquote() << "close" << Text(m_db->Path());
}

bool Connection::ForEachRow(const std::string& sql,
                            const std::function<void(CSqlStatement&)>& read) {
    qCDebug(lcStore).noquote() << "query" << Text(sql);
    // A text that does not compile has no statement, so the loop never runs and false comes back,
    // the same as a query with no rows.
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
    // False for a failed step, a text that did not compile, or a statement that yielded a row.
    const bool done = m_db->ExecuteSql(sql.c_str());
    if (!done)
        qCInfo(lcStore).noquote() << "failed:" << Text(sql);
    return done;
}

CSqlStatement* Connection::Prepared(const char* sql) {
    // The key is the text copied into a std::string, so equal texts share one statement even from
    // different pointers. A text that did not compile stays cached uncompiled and is not prepared
    // again.
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end())
        found =
            m_prepared.emplace(sql, std::unique_ptr<CSqlStatement>(m_db->PrepareKept(sql))).first;
    return found->second.get();
}

bool Connection::Query(const char* sql, const Binder& bind,
                       const std::function<void(CSqlStatement&)>& read) {
    qCDebug(lcStore) << "query" << sql;
    CSqlStatement* statement = Prepared(sql);
    // Checked before binding, because Bind does nothing on an uncompiled statement.
    if (!statement->IsPrepared()) {
        qCInfo(lcStore) << "does not compile:" << sql << m_db->LastError();
        return false;
    }
    if (bind)
        bind(*statement);
    while (statement->NextRow())
        read(*statement);
    // A step that ends in an error also ends the loop; RanToEnd tells that apart from the normal
    // end of the rows.
    const bool done = statement->RanToEnd();
    if (!done)
        qCInfo(lcStore) << "failed:" << sql << m_db->LastError();
    // Without this reset, a kept statement stopped by an error would stay mid-step, and the next
    // use would see old bound values.
    statement->Reset();
    return done;
}

bool Connection::Run(const char* sql, const Binder& bind) {
    qCDebug(lcStore) << "run" << sql;
    CSqlStatement* statement = Prepared(sql);
    if (bind)
        bind(*statement);
    // An uncompiled statement steps to SQLITE_MISUSE, so it fails here and is logged.
    const bool done = statement->Execute();
    if (!done)
        qCInfo(lcStore) << "failed:" << sql << m_db->LastError();
    statement->Reset();
    return done;
}

bool Connection::RunScript(const char* sql) {
    qCDebug(lcStore) << "script" << sql;
    const bool done = m_db->ExecuteScript(sql);
    if (!done)
        qCInfo(lcStore) << "failed:" << sql << m_db->LastError();
    return done;
}

std::optional<std::int64_t> Connection::QueryInteger(const char* sql) {
    std::optional<std::int64_t> value;
    // Later rows are still stepped through, because Query reads to the end. A NULL first column
    // yields 0.
    Query(sql, {}, [&](CSqlStatement& row) {
        if (!value)
            value = row.GetInt64(0);
    });
    return value;
}

Connection::Transaction::Transaction(Connection& connection) : m_connection(connection) {
    // m_began is false when BEGIN fails, for example inside an open transaction, and then neither
    // Commit nor the destructor acts.
    m_began = m_connection.Run(kBegin);
}

Connection::Transaction::~Transaction() {
    // A failed COMMIT leaves m_done false, so the transaction is rolled back here.
    if (m_began && !m_done)
        m_connection.Run(kRollback);
}

bool Connection::Transaction::Commit() {
    if (!m_began || m_done)
        return false;
    // A second Commit after success returns false, because m_done is already set.
    m_done = m_connection.Run(kCommit);
    return m_done;
}

}  // namespace store
