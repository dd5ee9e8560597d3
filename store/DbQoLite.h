#pragma once
// One connection to an encrypted SQLite file and one compiled statement with
// its cursor. Every user of the catalogue opens its own short-lived connection;
// "Parents.dat" keeps one open for the process.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class CSqlStatement {
public:
    // `kept`: the statement lives as long as its connection and is compiled
    // again by the engine when the schema changed under it.
    CSqlStatement(const char* sql, sqlite3* db, bool kept = false);
    virtual ~CSqlStatement();
    CSqlStatement(const CSqlStatement&) = delete;
    CSqlStatement& operator=(const CSqlStatement&) = delete;

    // True when a row is ready. After the last row the statement is reset, so
    // the next call starts the query again.
    bool NextRow();
    // True when the statement ran to completion without yielding a row.
    bool Execute();
    // Whether the last step found the end of the rows (not an error).
    bool RanToEnd() const { return m_lastStep == kStepDone; }
    int GetInt(int column);
    std::int64_t GetInt64(int column);
    // The column's text, "(null)" for SQL NULL; valid until the next GetText.
    const char* GetText(int column);
    // The column's bytes as they are stored, "" for SQL NULL.
    std::string GetBytes(int column);
    bool IsNull(int column);
    int GetColumnCount();

    // Values for the text's parameters, numbered from 1 as the engine counts
    // them ("?1"). Kept until Reset(). A text is copied.
    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void BindNull(int index);
    // Back to before the first step, with the bound values cleared: for a
    // statement that is kept and run again.
    void Reset();
    // False when the text did not compile.
    bool IsPrepared() const { return m_stmt != nullptr; }

private:
    static constexpr int kStepDone = 101;  // SQLITE_DONE

    sqlite3_stmt* m_stmt = nullptr;
    std::string m_strText;
    int m_lastStep = 0;
};

class CDbQoLite {
public:
    CDbQoLite() = default;
    virtual ~CDbQoLite();
    CDbQoLite(const CDbQoLite&) = delete;
    CDbQoLite& operator=(const CDbQoLite&) = delete;

    // Opens the file (a program path) and applies the key. Runs no query: a key
    // that does not fit shows only when the first statement fails.
    bool Open(const char* path, const char* key);
    // Starts stretching the key for the file (a program path) on a thread of
    // its own: the next Open of it finds the key ready, or waits for the rest.
    static void PrepareKey(const char* path, const char* key);
    // The same for a path as the file system spells it (UTF-8), made when
    // missing if `create` is set; ":memory:" opens a private database in memory.
    bool OpenNative(const std::string& nativePath, const char* key, bool create);
    // A new statement owned by the caller, to be deleted before the connection.
    CSqlStatement* Prepare(const char* sql);
    // The same for a statement kept for the connection's life.
    CSqlStatement* PrepareKept(const char* sql);
    bool ExecuteSql(const char* sql);
    // Runs statements separated by ';' (a schema step); false at the first
    // that fails, whose message LastError() then gives.
    bool ExecuteScript(const char* sql);
    const char* LastError() const;
    // Whether the engine opened the file for reading only (a read-only file).
    bool IsReadOnly() const;

    const std::string& Path() const { return m_path; }

private:
    bool OpenWithFlags(const std::string& encodedPath, const char* key, int flags);

    sqlite3* m_db = nullptr;
    std::string m_path;
};
