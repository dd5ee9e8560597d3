#include "DbQoLite.h"

#include "GbkLike.h"

#include "external/qocode/QocodeApp.h"

#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>

#include <array>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <utility>

namespace {

// The catalogue's "latest" query orders by RANDOM(f_Time); SQLite's own RANDOM
// takes no argument, so a one-argument one that ignores its argument stands in.
void RandomIgnoringArgument(sqlite3_context* context, int /*argc*/, sqlite3_value** /*argv*/) {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(engine() >> 1));
}

// The codec's stretching of a key: PBKDF2-HMAC-SHA1 over the file's salt (its
// first 16 bytes), 64000 rounds, a 256-bit key.
constexpr int kSaltBytes = 16;
constexpr int kStretchRounds = 64000;
constexpr int kKeyBytes = 32;

// The catalogue is opened for every action, and the codec stretches its key
// anew each time (tens of milliseconds, in the middle of a click on a title).
// The stretched key is kept per key and file salt and handed to the codec as
// a raw key ("x'…'"), which it takes as it is. Empty when the file has no
// salt yet (or the stretching failed): the codec stretches the key itself.
std::string Stretch(const std::string& key, const std::string& salt) {
    std::array<unsigned char, kKeyBytes> bytes{};
    if (PKCS5_PBKDF2_HMAC_SHA1(key.data(), static_cast<int>(key.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()), kSaltBytes,
                               kStretchRounds, kKeyBytes, bytes.data()) != 1)
        return {};
    static const char* const hex = "0123456789ABCDEF";
    std::string raw = "x'";
    for (unsigned char byte : bytes) {
        raw += hex[byte >> 4];
        raw += hex[byte & 15];
    }
    raw += '\'';
    return raw;
}

// The stretched key of the file at `encodedPath`, made the way `policy` says
// unless it is made or being made already.
std::shared_future<std::string> StretchedKey(const std::string& encodedPath, const char* key,
                                             std::launch policy) {
    std::string salt(kSaltBytes, '\0');
    std::ifstream file(encodedPath, std::ios::binary);
    if (!file.read(salt.data(), kSaltBytes)) {
        std::promise<std::string> none;
        none.set_value({});
        return none.get_future().share();
    }
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::shared_future<std::string>> stretched;
    const std::lock_guard lock(mutex);
    std::shared_future<std::string>& slot = stretched[{key, salt}];
    if (!slot.valid())
        slot = std::async(policy, Stretch, std::string(key), salt).share();
    return slot;
}

}  // namespace

CSqlStatement::CSqlStatement(const char* sql, sqlite3* db, bool kept) {
    const int compiled = kept ? sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr)
                              : sqlite3_prepare(db, sql, -1, &m_stmt, nullptr);
    if (compiled != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

CSqlStatement::~CSqlStatement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

static_assert(SQLITE_DONE == 101);

bool CSqlStatement::NextRow() {
    const int rc = m_lastStep = m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        sqlite3_reset(m_stmt);
    return false;
}

bool CSqlStatement::Execute() {
    const int rc = m_lastStep = m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE;
    if (rc != SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    return true;
}

int CSqlStatement::GetInt(int column) {
    return m_stmt ? sqlite3_column_int(m_stmt, column) : 0;
}

std::int64_t CSqlStatement::GetInt64(int column) {
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

std::string CSqlStatement::GetBytes(int column) {
    if (!m_stmt)
        return {};
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return bytes ? std::string(bytes, sqlite3_column_bytes(m_stmt, column)) : std::string();
}

bool CSqlStatement::IsNull(int column) {
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

void CSqlStatement::Bind(int index, std::int64_t value) {
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

void CSqlStatement::Bind(int index, std::string_view text) {
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
}

void CSqlStatement::BindNull(int index) {
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
}

void CSqlStatement::Reset() {
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

const char* CSqlStatement::GetText(int column) {
    const unsigned char* text = m_stmt ? sqlite3_column_text(m_stmt, column) : nullptr;
    m_strText = text ? reinterpret_cast<const char*>(text) : "(null)";
    return m_strText.c_str();
}

int CSqlStatement::GetColumnCount() {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

CDbQoLite::~CDbQoLite() {
    if (m_db)
        sqlite3_close(m_db);
}

bool CDbQoLite::Open(const char* path, const char* key) {
    m_path = path ? path : "";
    // Never creates a file: the catalogue is installed, and a path that vanished
    // after the caller's existence test must not leave an empty database behind.
    const std::string encoded = CQocodeApp().PathEncode(m_path);
    const std::string raw =
        key ? StretchedKey(encoded, key, std::launch::deferred).get() : std::string();
    return OpenWithFlags(encoded, raw.empty() ? key : raw.c_str(), SQLITE_OPEN_READWRITE);
}

void CDbQoLite::PrepareKey(const char* path, const char* key) {
    if (path && key)
        StretchedKey(CQocodeApp().PathEncode(path), key, std::launch::async);
}

bool CDbQoLite::OpenNative(const std::string& nativePath, const char* key, bool create) {
    m_path = nativePath;
    return OpenWithFlags(nativePath, key,
                         SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
}

bool CDbQoLite::OpenWithFlags(const std::string& encodedPath, const char* key, int flags) {
    bool result = true;
    if (sqlite3_open_v2(encodedPath.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // The codec cannot take a key on a connection that never opened.
        return false;
    }
    if (key && sqlite3_key(m_db, key, static_cast<int>(std::strlen(key))) != SQLITE_OK)
        result = false;
    sqlite3_create_function(m_db, "RANDOM", 1, SQLITE_UTF8, nullptr, RandomIgnoringArgument,
                            nullptr, nullptr);
    RegisterGbkLike(m_db);
    return result;
}

CSqlStatement* CDbQoLite::Prepare(const char* sql) {
    return new CSqlStatement(sql, m_db);
}

CSqlStatement* CDbQoLite::PrepareKept(const char* sql) {
    return new CSqlStatement(sql, m_db, true);
}

bool CDbQoLite::ExecuteSql(const char* sql) {
    std::unique_ptr<CSqlStatement> statement(Prepare(sql));
    return statement->Execute();
}

bool CDbQoLite::ExecuteScript(const char* sql) {
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

const char* CDbQoLite::LastError() const {
    return m_db ? sqlite3_errmsg(m_db) : "not open";
}

bool CDbQoLite::IsReadOnly() const {
    return !m_db || sqlite3_db_readonly(m_db, "main") == 1;
}
