#pragma once
// A connection to one of the program's encrypted SQLite files. The catalogue
// opens one for each action and closes it when the action ends; "Parents.dat"
// keeps one for the process, with its statements prepared once. A session of
// typed queries stands on it; each file brings its own path, key and texts.
#include "DbQoLite.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace store {

class Connection {
public:
    // The file at `path` (a program path) opened with `key`, when the file is
    // there and the key reads a schema from it. Nothing when it is missing,
    // will not open or is no file this key reads (empty, cut short, random
    // bytes, another key, unencrypted). Never creates a file.
    static std::optional<Connection> OpenExisting(const std::string& path, const char* key);
    // Readies the key for a later OpenExisting of the file on a thread of its own.
    static void PrepareToOpen(const std::string& path, const char* key);
    // The file at `file` opened read-write (read-only when the file allows no
    // more) with `key`; made, empty, when missing and `create` is set. Nothing
    // when it will not open or, for a file that was there, the key does not
    // read a schema from it.
    static std::optional<Connection> OpenFile(const std::filesystem::path& file, const char* key,
                                              bool create);
    // A private database in memory, gone with the connection.
    static Connection InMemory();

    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;
    ~Connection();

    // Runs a query and hands every row to `read` while it is the current one,
    // in the engine's order. True when the first step yielded a row. A text the
    // engine rejects yields no row. The statement is released on return.
    bool ForEachRow(const std::string& sql, const std::function<void(CSqlStatement&)>& read);
    // Runs an INSERT or UPDATE once; true when the engine reports completion.
    bool Execute(const std::string& sql);

    // For texts run again and again: the statement is prepared on first use and
    // kept with the connection. `bind` sets its parameters; `read` sees every
    // row. The statement is reset and its values cleared on return. True when
    // the text compiled and ran to its end.
    using Binder = std::function<void(CSqlStatement&)>;
    bool Query(const char* sql, const Binder& bind,
               const std::function<void(CSqlStatement&)>& read);
    bool Run(const char* sql, const Binder& bind = {});
    // Statements separated by ';' (a schema step), run once.
    bool RunScript(const char* sql);
    // The first column of the first row of `sql` as an integer; nothing when no row comes.
    std::optional<std::int64_t> QueryInteger(const char* sql);
    const char* LastError() const { return m_db->LastError(); }
    bool IsReadOnly() const { return m_db->IsReadOnly(); }

    // BEGIN … COMMIT, rolled back when it ends without Commit().
    class Transaction {
    public:
        explicit Transaction(Connection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool Began() const { return m_began; }
        bool Commit();

    private:
        Connection& m_connection;
        bool m_began = false;
        bool m_done = false;
    };

private:
    explicit Connection(std::unique_ptr<CDbQoLite> db);
    CSqlStatement* Prepared(const char* sql);

    std::unique_ptr<CDbQoLite> m_db;
    // Declared after the database, so they are finalised before it closes.
    std::map<std::string, std::unique_ptr<CSqlStatement>> m_prepared;
};

}  // namespace store
