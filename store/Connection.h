#pragma once
// One short-lived connection to one of the program's encrypted SQLite files,
// opened for one action and closed when the action ends. A session of typed
// queries stands on it; each file brings its own path, key and texts.
#include "DbQoLite.h"

#include <functional>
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

    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;
    ~Connection();

    // Runs a query and hands every row to `read` while it is the current one,
    // in the engine's order. True when the first step yielded a row. A text the
    // engine rejects yields no row. The statement is released on return.
    bool ForEachRow(const std::string& sql, const std::function<void(CSqlStatement&)>& read);
    // Runs an INSERT or UPDATE once; true when the engine reports completion.
    bool Execute(const std::string& sql);

private:
    explicit Connection(std::unique_ptr<CDbQoLite> db);

    std::unique_ptr<CDbQoLite> m_db;
};

}  // namespace store
