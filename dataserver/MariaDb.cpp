#include "MariaDb.h"

#include "MariaDbDialect.h"
#include "QueryString.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

constexpr unsigned kStatementTimeout = 1969; // ER_STATEMENT_TIMEOUT
constexpr unsigned kQueryInterrupted = 1317; // ER_QUERY_INTERRUPTED (KILL QUERY)
constexpr unsigned kBadField = 1054;
constexpr unsigned kNoSuchTable = 1146;
constexpr unsigned kParseError = 1064;
constexpr unsigned kTableDenied = 1142;

bool connectionLost(unsigned code)
{
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR ||
           code == CR_CONN_HOST_ERROR || code == 1927 /* ER_CONNECTION_KILLED */
           || code == 4031 /* ER_CLIENT_INTERACTION_TIMEOUT */ || code == 1053 /* ER_SERVER_SHUTDOWN */;
}

std::string quoted(const std::string &message)
{
    const size_t a = message.find('\'');
    const size_t b = a == std::string::npos ? a : message.find('\'', a + 1);
    return b == std::string::npos ? std::string() : message.substr(a + 1, b - a - 1);
}

// MariaDB's messages put in the words the SQLite backend uses, so a client sees the same errors.
void describe(st_mysql *db, const QueryLimits &limits, AnswerWriter &answer)
{
    const unsigned code = mysql_errno(db);
    const std::string message = mysql_error(db);
    if (code == kStatementTimeout || code == kQueryInterrupted) {
        answer.fail("timeout", "time limit of " + std::to_string(limits.timeoutMs) + " ms exceeded");
    } else if (code == kBadField) {
        answer.fail("sql", "no such column: " + quoted(message));
    } else if (code == kNoSuchTable) {
        std::string table = quoted(message);
        answer.fail("sql", "no such table: " + table.substr(table.find('.') + 1));
    } else if (code == kTableDenied) {
        answer.fail("refused", "statement refused: " + message);
    } else if (code == kParseError) {
        const size_t near = message.find("near '");
        std::string word = near == std::string::npos ? std::string() : message.substr(near + 6);
        word = word.substr(0, word.find_first_of(" '\n"));
        answer.fail("sql", "near \"" + word + "\": syntax error");
    } else if (connectionLost(code)) {
        answer.fail("database", "form database unavailable: " + message);
    } else {
        answer.fail("sql", message);
    }
}

// MariaDB gives NULL, with a warning, for a string longer than max_allowed_packet, and cuts a GROUP_CONCAT
// at group_concat_max_len with another; SQLite refuses both.
bool valueTooLong(st_mysql *db)
{
    bool tooLong = false;
    if (mysql_query(db, "SHOW WARNINGS") == 0) {
        if (MYSQL_RES *res = mysql_store_result(db)) {
            while (MYSQL_ROW row = mysql_fetch_row(res))
                tooLong = tooLong || (row[1] && (std::string(row[1]) == "1301" || std::string(row[1]) == "1260"));
            mysql_free_result(res);
        }
    }
    return tooLong;
}

// Whether MariaDB's text of a number is already what AnswerWriter::real prints for it, so that the common case
// skips parsing and printing again: a plain decimal of at most 15 significant digits without trailing zeros,
// not so small that %g would write it with an exponent.
bool printedAsReal(const char *text, unsigned long size)
{
    unsigned long i = text[0] == '-' ? 1 : 0;
    const unsigned long intStart = i;
    while (i < size && text[i] >= '0' && text[i] <= '9')
        ++i;
    const unsigned long intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0'))
        return false;
    int significant = text[intStart] == '0' ? 0 : static_cast<int>(intDigits);
    if (i == size)
        return significant <= 15;
    if (text[i] != '.' || text[size - 1] == '0' || i + 1 == size)
        return false;
    const unsigned long fracStart = ++i;
    while (i < size && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i != size)
        return false;
    if (significant == 0) { // 0.000ddd: its digits count from the first that is not 0
        unsigned long first = fracStart;
        while (text[first] == '0')
            ++first;
        if (first - fracStart >= 4)
            return false;
        significant = static_cast<int>(size - first);
    } else {
        significant += static_cast<int>(size - fracStart);
    }
    return significant <= 15;
}

// An address without a password takes it from the environment, so that it never shows on a command line:
// the first line of the file OSTREVAN_DB_PASSWORD_FILE names, else OSTREVAN_DB_PASSWORD.
bool passwordFromEnvironment(std::string &password, std::string &error)
{
    const char *file = std::getenv("OSTREVAN_DB_PASSWORD_FILE");
    if (file && *file) {
        std::ifstream in(file);
        if (!in || !std::getline(in, password)) {
            error = std::string("cannot read the database password from ") + file;
            return false;
        }
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        return true;
    }
    const char *value = std::getenv("OSTREVAN_DB_PASSWORD");
    password = value ? value : "";
    return true;
}

} // namespace

bool MariaDbAddress::parse(const std::string &text, MariaDbAddress &out, std::string &error)
{
    const std::string scheme = "mariadb://";
    if (text.rfind(scheme, 0) != 0) {
        error = "a MariaDB address begins with mariadb://";
        return false;
    }
    const std::string rest = text.substr(scheme.size());
    const size_t at = rest.rfind('@');
    const size_t slash = rest.find('/', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || slash == std::string::npos) {
        error = "expected mariadb://USER:PASSWORD@HOST:PORT/DATABASE";
        return false;
    }
    const std::string account = rest.substr(0, at);
    const size_t colon = account.find(':');
    out.user = QueryString::decode(account.substr(0, colon));
    if (colon != std::string::npos)
        out.password = QueryString::decode(account.substr(colon + 1));
    else if (!passwordFromEnvironment(out.password, error))
        return false;
    std::string hostPort = rest.substr(at + 1, slash - at - 1);
    out.database = rest.substr(slash + 1);
    if (const size_t query = out.database.find('?'); query != std::string::npos) {
        const std::string option = out.database.substr(query + 1);
        out.database.resize(query);
        if (option.rfind("socket=", 0) != 0) {
            error = "the only option of a MariaDB address is ?socket=PATH";
            return false;
        }
        out.socket = QueryString::decode(option.substr(7));
    }
    const size_t portAt = hostPort.rfind(':');
    out.port = 3306;
    if (portAt != std::string::npos) {
        char *end = nullptr;
        const long port = std::strtol(hostPort.c_str() + portAt + 1, &end, 10);
        if (!end || *end || port <= 0 || port > 65535) {
            error = "the port of " + hostPort + " is not a number from 1 to 65535";
            return false;
        }
        out.port = static_cast<unsigned>(port);
        hostPort.resize(portAt);
    }
    out.host = hostPort;
    if (out.user.empty() || out.host.empty() || out.database.empty()) {
        error = "expected mariadb://USER:PASSWORD@HOST:PORT/DATABASE";
        return false;
    }
    return true;
}

std::string MariaDbAddress::display() const
{
    return "mariadb://" + user + "@" + host + ":" + std::to_string(port) + "/" + database;
}

std::unique_ptr<MariaDbConnection> MariaDbConnection::open(const MariaDbAddress &address, Purpose purpose,
                                                           std::string &error, unsigned readTimeoutS)
{
    std::unique_ptr<MariaDbConnection> conn(new MariaDbConnection);
    conn->m_db = mysql_init(nullptr);
    if (!conn->m_db) {
        error = "out of memory";
        return nullptr;
    }
    const unsigned connectTimeout = 3;
    mysql_options(conn->m_db, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(conn->m_db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const my_bool noInfile = 0;
    mysql_options(conn->m_db, MYSQL_OPT_LOCAL_INFILE, &noInfile);
    if (readTimeoutS > 0)
        mysql_options(conn->m_db, MYSQL_OPT_READ_TIMEOUT, &readTimeoutS);
    if (!mysql_real_connect(conn->m_db, address.host.c_str(), address.user.c_str(), address.password.c_str(),
                            address.database.c_str(), address.port,
                            address.socket.empty() ? nullptr : address.socket.c_str(), 0)) {
        error = mysql_error(conn->m_db);
        return nullptr;
    }
    const std::string mode = purpose == Purpose::Serve
                                 ? "NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION"
                                 : "NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION,STRICT_ALL_TABLES";
    if (!conn->exec("SET SESSION sql_mode = '" + mode +
                        "', collation_connection = 'utf8mb4_general_ci'"
                        ", group_concat_max_len = " +
                        std::to_string(kMaxValueBytes),
                    error))
        return nullptr;
    // The enrichment's list of 150 horses would cost an index dive per name when planning: the index
    // statistics are as good a guide for lists longer than ten.
    if (purpose == Purpose::Serve && (!conn->exec("SET SESSION TRANSACTION READ ONLY", error) ||
                                      !conn->exec("SET SESSION eq_range_index_dive_limit = 10", error)))
        return nullptr;
    return conn;
}

MariaDbConnection::~MariaDbConnection()
{
    mysql_close(m_db);
}

bool MariaDbConnection::exec(const std::string &sql, std::string &error)
{
    if (mysql_real_query(m_db, sql.data(), sql.size()) != 0) {
        error = mysql_error(m_db);
        return false;
    }
    if (MYSQL_RES *res = mysql_store_result(m_db))
        mysql_free_result(res);
    return true;
}

bool MariaDbConnection::applyLimits(const QueryLimits &limits, std::string &error)
{
    if (limits.timeoutMs == m_timeoutMs && limits.maxRows == m_maxRows)
        return true;
    // One row past the cap is fetched so that "too many rows" can be told from "exactly the cap".
    // MariaDB stops a recursive query quietly after max_recursive_iterations; the SQLite backend lets it run
    // into the time limit, and so does this one.
    const std::string sql = "SET SESSION max_statement_time = " + std::to_string(limits.timeoutMs / 1000.0) +
                            ", sql_select_limit = " + std::to_string(limits.maxRows + 1) +
                            ", max_recursive_iterations = 100000000";
    if (!exec(sql, error))
        return false;
    m_timeoutMs = limits.timeoutMs;
    m_maxRows = limits.maxRows;
    return true;
}

MariaDbBackend::MariaDbBackend(MariaDbAddress address, size_t connections)
    : m_address(std::move(address)), m_pool(connections)
{}

MariaDbBackend::~MariaDbBackend() = default;

MariaDbStatement MariaDbBackend::translate(const std::string &clientSql)
{
    {
        std::lock_guard lock(m_keptMutex);
        const auto kept =
            std::find_if(m_kept.begin(), m_kept.end(), [&](const auto &k) { return k.first == clientSql; });
        if (kept != m_kept.end()) {
            std::rotate(m_kept.begin(), kept, kept + 1);
            return m_kept.front().second;
        }
    }
    MariaDbStatement statement = prepareForMariaDb(clientSql);
    if (statement.ok) {
        std::lock_guard lock(m_keptMutex);
        if (m_kept.size() == kKeptStatements)
            m_kept.pop_back();
        m_kept.insert(m_kept.begin(), {clientSql, statement});
    }
    return statement;
}

QueryOutcome MariaDbBackend::run(const std::string &clientSql, const QueryLimits &limits)
{
    const MariaDbStatement statement = translate(clientSql);
    if (!statement.ok) {
        AnswerWriter answer(limits);
        return answer.fail(statement.errorKind.c_str(), statement.error);
    }
    std::unique_ptr<MariaDbConnection> conn = m_pool.take();
    // A kept connection may have been closed by the server meanwhile: one more try on a fresh one.
    bool retry = false;
    QueryOutcome outcome = runOn(conn, statement.sql, limits, retry);
    if (retry) {
        conn.reset();
        outcome = runOn(conn, statement.sql, limits, retry);
        if (retry)
            conn.reset();
    }
    m_pool.give(std::move(conn));
    return outcome;
}

// The statement goes on running on the server after its connection was dropped: stop it there too.
void MariaDbBackend::killQuery(unsigned long threadId)
{
    std::string error;
    if (auto killer = MariaDbConnection::open(m_address, MariaDbConnection::Purpose::Serve, error, 2))
        killer->exec("KILL QUERY " + std::to_string(threadId), error);
}

QueryOutcome MariaDbBackend::runOn(std::unique_ptr<MariaDbConnection> &conn, const std::string &sql,
                                   const QueryLimits &limits, bool &retry)
{
    AnswerWriter answer(limits);
    const bool fresh = !conn;
    retry = false;
    std::string error;
    // max_statement_time is checked between rows; a string function that runs long is cut off here instead.
    const unsigned backstopS = static_cast<unsigned>(limits.timeoutMs / 1000 + 2);
    if (!conn)
        conn = MariaDbConnection::open(m_address, MariaDbConnection::Purpose::Serve, error, backstopS);
    if (!conn)
        return answer.fail("database", "form database unavailable: " + error);
    st_mysql *db = conn->handle();
    const auto started = std::chrono::steady_clock::now();
    const auto overran = [&] {
        if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(limits.timeoutMs))
            return false;
        killQuery(mysql_thread_id(db));
        conn.reset();
        answer.fail("timeout", "time limit of " + std::to_string(limits.timeoutMs) + " ms exceeded");
        return true;
    };
    if (!conn->applyLimits(limits, error) || mysql_real_query(db, sql.data(), sql.size()) != 0) {
        if (connectionLost(mysql_errno(db)) && overran())
            return answer.finish();
        if (connectionLost(mysql_errno(db))) {
            retry = !fresh;
            if (fresh)
                conn.reset();
            return answer.fail("database", "form database unavailable: " + std::string(mysql_error(db)));
        }
        describe(db, limits, answer);
        return answer.finish();
    }
    MYSQL_RES *res = mysql_use_result(db);
    if (!res) {
        if (mysql_errno(db))
            describe(db, limits, answer);
        return answer.finish();
    }
    const unsigned columns = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        for (unsigned c = 0; c < columns; ++c) {
            if (!row[c]) {
                answer.null();
                continue;
            }
            switch (fields[c].type) {
            case MYSQL_TYPE_FLOAT:
            case MYSQL_TYPE_DOUBLE:
            case MYSQL_TYPE_DECIMAL:
            case MYSQL_TYPE_NEWDECIMAL:
                if (printedAsReal(row[c], lengths[c]))
                    answer.text(row[c], lengths[c]);
                else
                    answer.real(std::strtod(row[c], nullptr)); // printed as the SQLite backend prints a real
                break;
            default:
                answer.text(row[c], lengths[c]);
            }
        }
        if (!answer.endRow()) {
            // The rest of the result is not wanted: cutting the connection is quicker than reading it, and
            // the server stops the statement when it can no longer send.
            mariadb_cancel(db);
            mysql_free_result(res);
            conn.reset();
            return answer.finish();
        }
    }
    const unsigned code = mysql_errno(db);
    mysql_free_result(res);
    if (connectionLost(code) && overran())
        return answer.finish();
    if (code != 0) {
        describe(db, limits, answer);
        if (connectionLost(code))
            conn.reset();
        return answer.finish();
    }
    if (mysql_warning_count(db) > 0 && valueTooLong(db))
        answer.fail("bytes", "string or blob too big");
    return answer.finish();
}
