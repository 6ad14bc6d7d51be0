#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The longest text either backend makes (a GROUP_CONCAT, a REPLACE …): longer is "string or blob too big".
inline constexpr int kMaxValueBytes = 1000000;

struct QueryLimits {
    int timeoutMs = 5000;
    long long maxRows = 50000;
    size_t maxBytes = 16u << 20;
};

struct QueryOutcome {
    bool ok = false;
    std::string body; // the answer text, or one "Error: …" line
    long long rows = 0;
    std::string errorKind; // short tag for the access log: refused, timeout, sql, rows, bytes, database
};

// Where the form tables live, below the request handler: a SQLite file (the default) or a MariaDB
// database named by "mariadb://USER:PASSWORD@HOST:PORT/DATABASE". Both answer the same texts the same way.
class FormBackend
{
public:
    virtual ~FormBackend() = default;

    // Runs one client query on a free connection (waiting for one when all are busy); never throws.
    virtual QueryOutcome run(const std::string &clientSql, const QueryLimits &limits) = 0;

    // `connections`: queries that may run at once.
    static std::unique_ptr<FormBackend> create(const std::string &db, size_t connections);
    static bool isMariaDb(const std::string &db);
};

// The one answer format of the protocol: fields joined by '|', each row followed by "<br>" and a line
// feed, NULL as empty, whole reals without ".0"; stops with an "Error:" line at the row or byte cap.
class AnswerWriter
{
public:
    explicit AnswerWriter(const QueryLimits &limits);

    void null();
    void integer(long long v);
    void real(double v);
    void text(const char *data, size_t size);
    // Ends the row; false when a cap is reached (the outcome then holds the error).
    bool endRow();
    bool failed() const { return !m_result.errorKind.empty(); }

    QueryOutcome &fail(const char *kind, const std::string &why);
    QueryOutcome finish();

    // Values longer than this are refused as SQLite refuses them.
    static constexpr size_t kMaxValueBytes = 1000000;

private:
    void separate();

    const QueryLimits m_limits;
    QueryOutcome m_result;
    bool m_rowStarted = false;
};
