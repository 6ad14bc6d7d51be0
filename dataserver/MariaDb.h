#pragma once

#include "ConnectionPool.h"
#include "FormBackend.h"
#include "MariaDbDialect.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct st_mysql;

// "mariadb://USER[:PASSWORD]@HOST:PORT/DATABASE[?socket=PATH]"; user and password may be percent-encoded.
// Without ":PASSWORD" the password comes from OSTREVAN_DB_PASSWORD_FILE (a file's first line) or OSTREVAN_DB_PASSWORD.
// Host "localhost" goes through the local socket (PATH, or the client library's default), not TCP.
struct MariaDbAddress {
    std::string user, password, host, database, socket;
    unsigned port = 3306;

    static bool parse(const std::string &text, MariaDbAddress &out, std::string &error);
    std::string display() const; // without the password
};

// One connection to MariaDB (Connector/C). Serving sessions are read-only, with NO_BACKSLASH_ESCAPES,
// the time limit as max_statement_time (the server kills the statement) and the row cap as sql_select_limit.
class MariaDbConnection
{
public:
    enum class Purpose { Serve, Load };
    // readTimeoutS > 0: a result that does not arrive within that many seconds ends the connection.
    static std::unique_ptr<MariaDbConnection> open(const MariaDbAddress &address, Purpose purpose, std::string &error,
                                                   unsigned readTimeoutS = 0);
    ~MariaDbConnection();
    MariaDbConnection(const MariaDbConnection &) = delete;
    MariaDbConnection &operator=(const MariaDbConnection &) = delete;

    st_mysql *handle() const { return m_db; }
    bool exec(const std::string &sql, std::string &error);
    // Applies the limits to the session when they differ from the last ones applied.
    bool applyLimits(const QueryLimits &limits, std::string &error);

private:
    MariaDbConnection() = default;
    st_mysql *m_db = nullptr;
    int m_timeoutMs = -1;
    long long m_maxRows = -1;
};

// The MariaDB backend: a pool of connections, one per query thread, each opened on first use and opened
// again after the server went away. While MariaDB is unreachable every query gets a clear "Error:" line.
class MariaDbBackend : public FormBackend
{
public:
    MariaDbBackend(MariaDbAddress address, size_t connections);
    ~MariaDbBackend() override;

    QueryOutcome run(const std::string &clientSql, const QueryLimits &limits) override;

private:
    QueryOutcome runOn(std::unique_ptr<MariaDbConnection> &conn, const std::string &sql, const QueryLimits &limits,
                       bool &retry);
    void killQuery(unsigned long threadId);
    MariaDbStatement translate(const std::string &clientSql);

    MariaDbAddress m_address;
    ConnectionPool<MariaDbConnection> m_pool;
    // The texts that passed the check, translated, newest use first: clients send the same texts again and again.
    static constexpr size_t kKeptStatements = 64;
    std::mutex m_keptMutex;
    std::vector<std::pair<std::string, MariaDbStatement>> m_kept;
};
