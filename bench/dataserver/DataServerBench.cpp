// Load generator for ostrevan-dataserver: starts the server on a demo database, sends the desktop client's
// query texts over HTTP and reports throughput, latency percentiles and the server's memory over a soak.
//
// usage: bench_dataserver --server PATH --db FILE [--threads N] [--seconds N] [--soak-seconds N]
//        [--baseline PATH]   (another build of the server: the latency table measures both side by side)
//        [--mariadb mariadb://USER:PASSWORD@HOST:PORT/DATABASE]   (the same demo loaded there: the query
//        table is measured on both backends side by side; users stay in FILE)
//        [--mariadb-pid PID]   (MariaDB's own process, whose processor time counts with that backend's)
//        [--throughput-seconds S]   (queries a second of each kind from 1, 4 and 16 clients, S seconds each)
//        [--synthesize-years N]   (development only: fills FILE with a plain synthetic history first)

#include "QueryConnection.h"
#include "SyntheticHistory.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char *const kUser = "bench";
const char *const kPass = "bench-password";

std::string sqlQuote(std::string s)
{
    for (size_t i = 0; (i = s.find('\'', i)) != std::string::npos; i += 2)
        s.insert(i, 1, '\'');
    return s;
}

// What QUrl does with the client's raw address: blanks and unsafe characters percent-encoded, the rest as is.
std::string encodeLikeQUrl(const std::string &s)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string path(const std::string &sql)
{
    return "/SQLQuery.php?sqlquery=" + encodeLikeQUrl(sql) + "&username=" + kUser + "&userpass=" + kPass;
}

struct Sample {
    std::vector<std::string> horses, jockeys, trainers, locations, searchTexts;
    struct Race {
        std::string date, track, no;
    };
    std::vector<Race> races;
    std::vector<std::string> busiestJockeys;
    long long workraceRows = 0;
};

std::vector<std::string> column(sqlite3 *db, const char *sql)
{
    std::vector<std::string> out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *t = sqlite3_column_text(stmt, 0);
            out.emplace_back(t ? reinterpret_cast<const char *>(t) : "");
        }
    }
    sqlite3_finalize(stmt);
    return out;
}

bool loadSample(const std::string &dbPath, Sample &s)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    s.horses =
        column(db, "SELECT DISTINCT WHorse FROM WORKRACE WHERE WRaceDate >= (SELECT date(max(WRaceDate), '-90 days') "
                   "FROM WORKRACE) ORDER BY random() LIMIT 2000");
    s.jockeys =
        column(db, "SELECT WJockey FROM WORKRACE GROUP BY WJockey HAVING count(*) > 50 ORDER BY random() LIMIT 300");
    s.trainers = column(db, "SELECT WTrainer FROM WORKRACE GROUP BY WTrainer HAVING count(*) > 50 ORDER BY random() "
                            "LIMIT 300");
    s.locations = column(db, "SELECT TrackLocat FROM Track");
    s.busiestJockeys = column(db, "SELECT WJockey FROM WORKRACE GROUP BY WJockey ORDER BY count(*) DESC LIMIT 5");
    const auto counts = column(db, "SELECT count(*) FROM WORKRACE");
    s.workraceRows = counts.empty() ? 0 : std::stoll(counts[0]);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT RDate, RTrack, RRaceNo FROM RACEMAST ORDER BY random() LIMIT 500", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string date = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            std::replace(date.begin(), date.end(), '-', '/'); // the statistics window's format
            s.races.push_back({date, reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
                               std::to_string(sqlite3_column_int(stmt, 2))});
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    std::mt19937 rng(7);
    for (int i = 0; i < 200 && !s.horses.empty(); ++i) {
        const std::string &h = s.horses[rng() % s.horses.size()];
        const size_t len = 3 + rng() % 3;
        s.searchTexts.push_back(h.substr(rng() % std::max<size_t>(1, h.size() > len ? h.size() - len : 1), len));
    }
    return !s.horses.empty() && !s.jockeys.empty() && !s.trainers.empty() && !s.locations.empty() && !s.races.empty();
}

// The client's query texts.
std::string trackSql(const std::string &location)
{
    return "SELECT TrackCode, TrackClub, State, MeetType FROM Track WHERE TrackLocat = '" + sqlQuote(location) + "'";
}

std::string formStatsSql(const std::string &where)
{
    return "SELECT A.*, R.*, W.WHorse as Winner, S.WHorse as 2nd, T.WHORSE  as 3rd "
           " FROM WORKRACE A INNER JOIN RACEMAST R ON A.WRaceDate = R.RDate AND A.WTrack = R.RTrack AND A.WRaceNo = "
           "R.RRaceNo"
           " INNER JOIN WORKRACE W ON A.WRaceDate = W.WRaceDate AND A.WRaceNo = W.WRaceNo AND A.WTrack = W.WTrack AND "
           "W.WFinPosn =1"
           " LEFT OUTER JOIN WORKRACE S ON A.WRaceDate = S.WRaceDate AND A.WRaceNo = S.WRaceNo AND A.WTrack = S.WTrack "
           "AND S.WFinPosn =2"
           " LEFT OUTER JOIN WORKRACE T ON A.WRaceDate = T.WRaceDate AND A.WRaceNo = T.WRaceNo AND A.WTrack = T.WTrack "
           "AND T.WFinPosn =3 WHERE " +
           where + " ORDER BY A.WRaceDate DESC, A.WTrack, A.WRaceNo, A.WHorse LIMIT 0,90";
}

std::string enrichmentSql(const std::vector<std::string> &horses)
{
    std::string list;
    for (const auto &h : horses)
        list += (list.empty() ? "( '" : ", '") + sqlQuote(h) + "'";
    list += ")";
    return "Select W.WHORSE,W.wJockey,W.wRaceDate,W.WWgtChar,RClass,HWinAge,HWinSex,RValue,W.WWghtRat, "
           "(Select CAST(AVG(CASE WHEN WBeatMar = 'WON' THEN 0 WHEN WBeatMar = 'DIS' THEN 20 WHEN WBeatMar > 20 THEN "
           "20 ELSE WBeatMar END)As Decimal(3,1)) "
           "FROM WORKRACE WHERE W.WHorse = WHorse ORDER BY WRaceDate DESC Limit 10) as AvgMar, "
           "(SELECT CAST( Avg(WMoneyWon) AS DECIMAL( 5, 0 ) )  FROM WORKRACE WHERE "
           "WHorse=W.WHORSE ORDER BY WRaceDate DESC Limit 10) AS AvgWin, W.WTrainer, W800400,RSecTime "
           "From WORKRACE W JOIN "
           "(SELECT WHorse, Max(wRaceDate) as LastDate from WORKRACE where Whorse in " +
           list +
           " GROUP BY WHorse) AS j ON W.WHorse = j.WHorse and W.WRaceDate = LastDate "
           "JOIN RACEMAST on WRaceDate=RDate and rRaceNo = W.WRaceNo and rTrack=W.wTrack "
           "JOIN HORSMAST on HHorse = W.WHORSE"
           " Order by W.WHORSE";
}

std::string jockeyRidesSql(const std::string &jockey)
{
    return "SELECT WRaceDate, WRaceNo, WTrack, WHorse, WFinPosn, WJockey, WMoneyWon, Wtrainer, mState "
           "from WORKRACE, MEETMAST "
           " WHERE WJockey= '" +
           sqlQuote(jockey) + "' and wRaceDate=mDate and WTrack=mTrack";
}

std::string resultHeaderSql(const Sample::Race &r)
{
    return "SELECT MClub, MMetType, MState, RDistance, RRaceName, RClass, RSecTime, RTrCond, "
           "RLimWgt, RValue FROM MEETMAST M, RACEMAST R "
           "WHERE M.MDate = R.RDate AND M.MTrack = R.RTrack "
           "AND RDate = '" +
           r.date + "' AND RTrack = '" + r.track + "' AND RRaceNo = '" + r.no + "' ";
}

std::string resultRunnersSql(const Sample::Race &r)
{
    return "SELECT WFinPosn, WHorse, WBeatMar, WJockey, WBarPosn, WWgtChar, WApClaim, W800400, WTrainer, "
           "WBookPrice, WMoneyWon, HWinAge, HWinSex, HSireWin, HDamWin "
           "FROM WORKRACE W LEFT JOIN HORSMAST H ON W.WHorse = H.HHorse "
           "WHERE WRaceDate = '" +
           r.date + "' AND WTrack = '" + r.track + "' AND WRaceNo = '" + r.no + "' ";
}

std::string horseSearchSql(const std::string &text)
{
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return "SELECT * From HORSMAST where Instr(HHORSE,'" + sqlQuote(upper) +
           "') and hWinage > 0 order by HWinAge, hhorse LIMIT 0,30 ";
}

struct Timed {
    double ms = 0;
    size_t rows = 0;
    bool ok = false;
    size_t digest = 0; // of the whole answer, to compare the backends
};

Timed timedGet(httplib::Client &cli, const std::string &sql)
{
    const auto start = Clock::now();
    auto res = cli.Get(path(sql).c_str());
    Timed t;
    t.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (res)
        t.digest = std::hash<std::string>{}(res->body);
    if (res && res->status == 200 && res->body.rfind("Error:", 0) != 0) {
        t.ok = true;
        for (size_t i = 0; (i = res->body.find("<br>\n", i)) != std::string::npos; i += 5)
            ++t.rows;
    } else if (res) {
        std::cerr << "  failed: " << res->body.substr(0, 160) << '\n';
    }
    return t;
}

struct Stats {
    double p50, p95, p99, max, mean;
    size_t n, failures;
};

Stats summarise(std::vector<Timed> samples)
{
    std::vector<double> ms;
    size_t failures = 0;
    for (const auto &s : samples) {
        ms.push_back(s.ms);
        failures += s.ok ? 0 : 1;
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&ms](double p) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * (ms.size() - 1) + 0.5))];
    };
    double sum = 0;
    for (double v : ms)
        sum += v;
    return {pct(0.5),  pct(0.95), pct(0.99), ms.empty() ? 0 : ms.back(), ms.empty() ? 0 : sum / ms.size(),
            ms.size(), failures};
}

void printStats(const char *name, const Stats &s)
{
    std::printf("| %-44s | %5zu | %8.1f | %8.1f | %8.1f | %8.1f | %zu |\n", name, s.n, s.p50, s.p95, s.p99, s.max,
                s.failures);
}

// Private (anonymous) resident memory: the mapped database file's pages are shared cache, not growth.
long rssKb(pid_t pid, const char *field = "RssAnon:")
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

// Processor time a process has used so far, in ms (user and system).
double cpuMs(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct ServerChild {
    pid_t pid = -1;
    int port = 0;
};

ServerChild startServer(const std::string &server, const std::string &db, int threads, const std::string &users = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        const std::string t = std::to_string(threads);
        if (users.empty())
            execl(server.c_str(), server.c_str(), "serve", "--db", db.c_str(), "--listen", "127.0.0.1:0", "--threads",
                  t.c_str(), static_cast<char *>(nullptr));
        else
            execl(server.c_str(), server.c_str(), "serve", "--db", db.c_str(), "--listen", "127.0.0.1:0", "--threads",
                  t.c_str(), "--users", users.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[256];
    ServerChild child{pid, 0};
    while (true) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        const size_t at = text.find("listening on 127.0.0.1:");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            child.port = std::stoi(text.substr(at + 23));
            break;
        }
    }
    // The access log keeps coming; drain it so the server never blocks on a full pipe.
    std::thread([fd = fds[0]] {
        char sink[4096];
        while (read(fd, sink, sizeof sink) > 0) {
        }
        close(fd);
    }).detach();
    return child;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

using Kinds = std::vector<std::pair<const char *, std::vector<std::string>>>;

// The client's query kinds with the texts of each, the floor first.
Kinds queryKinds(const Sample &sample)
{
    std::mt19937 rng(5);
    Kinds kinds = {{"floor: SELECT 1", {}},
                   {"track look-up", {}},
                   {"form statistics, horse", {}},
                   {"form statistics, jockey", {}},
                   {"form statistics, trainer", {}},
                   {"enrichment, 150 horses", {}},
                   {"ride history, busiest jockeys", {}},
                   {"race result, runners", {}},
                   {"horse search", {}}};
    for (int i = 0; i < 300; ++i) {
        kinds[0].second.push_back("SELECT 1");
        kinds[1].second.push_back(trackSql(sample.locations[rng() % sample.locations.size()]));
    }
    for (int i = 0; i < 100; ++i) {
        kinds[2].second.push_back(
            formStatsSql("A.WHorse= '" + sqlQuote(sample.horses[rng() % sample.horses.size()]) + "'"));
        kinds[3].second.push_back(
            formStatsSql("A.WJockey= '" + sqlQuote(sample.jockeys[rng() % sample.jockeys.size()]) + "'"));
        kinds[4].second.push_back(
            formStatsSql("(A.WTrainer = '" + sqlQuote(sample.trainers[rng() % sample.trainers.size()]) + "')"));
        kinds[7].second.push_back(resultRunnersSql(sample.races[rng() % sample.races.size()]));
        kinds[8].second.push_back(horseSearchSql(sample.searchTexts[rng() % sample.searchTexts.size()]));
    }
    for (int i = 0; i < 30; ++i) {
        std::vector<std::string> horses;
        for (int k = 0; k < 150; ++k)
            horses.push_back(sample.horses[rng() % sample.horses.size()]);
        kinds[5].second.push_back(enrichmentSql(horses));
    }
    for (int round = 0; round < 3; ++round) {
        for (const auto &j : sample.busiestJockeys)
            kinds[6].second.push_back(jockeyRidesSql(j));
    }
    return kinds;
}

std::unique_ptr<httplib::Client> keptAliveClient(int port)
{
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_url_encode(false);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_read_timeout(60, 0);
    return c;
}

// Queries a second of each kind from 1, 4 and 16 kept-alive clients at once (each client going through the
// kind's texts from its own place), on every server in turn; the last column is the second server's figure over
// the first's.
void throughputTable(const Kinds &kinds, const std::vector<std::pair<std::string, int>> &servers, double seconds)
{
    std::printf("\nThroughput, queries a second (%.0f s per cell)\n| %-30s | %7s |", seconds, "query kind", "clients");
    for (const auto &s : servers)
        std::printf(" %10s |", s.first.c_str());
    if (servers.size() == 2)
        std::printf(" %6s |", "ratio");
    std::printf("\n");
    for (const auto &[name, queries] : kinds) {
        for (const int clients : {1, 4, 16}) {
            std::printf("| %-30s | %7d |", name, clients);
            std::vector<double> rates;
            for (const auto &server : servers) {
                std::atomic<long> done{0}, failed{0};
                std::vector<std::thread> pool;
                const auto until = Clock::now() + std::chrono::duration<double>(seconds);
                for (int t = 0; t < clients; ++t) {
                    pool.emplace_back([&, t, port = server.second] {
                        auto cli = keptAliveClient(port);
                        for (size_t i = static_cast<size_t>(t) * 7; Clock::now() < until; ++i)
                            (timedGet(*cli, queries[i % queries.size()]).ok ? done : failed)++;
                    });
                }
                for (auto &th : pool)
                    th.join();
                rates.push_back(static_cast<double>(done) / seconds);
                std::printf(" %10.1f |", rates.back());
                if (failed > 0)
                    std::fprintf(stderr, "  %s: %ld failed\n", name, failed.load());
            }
            if (rates.size() == 2)
                std::printf(" %6.2f |", rates[0] > 0 ? rates[1] / rates[0] : 0.0);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
}

// One client on a kept-alive connection, each query kind sent to every server in turn and run in this process
// on the server's own guarded connection, so all see the same cache. The floor is SELECT 1 over HTTP; each
// kind's ratio is its HTTP median over (in-process median + floor); with two servers the last column is the
// second's median over the first's.
// `pids`: the processes whose processor time each server's queries use (the server, and MariaDB's own), so that a
// kind's CPU per query can be compared when other work shares the machine and wall times mostly measure waiting.
void latencyTable(const std::string &db, const Kinds &kinds, const std::vector<std::pair<std::string, int>> &servers,
                  const std::vector<std::vector<pid_t>> &pids)
{
    std::string error;
    auto inProcess = QueryConnection::open(db, error);
    if (!inProcess) {
        std::cerr << "cannot open " << db << ": " << error << '\n';
        return;
    }
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (const auto &s : servers) {
        clients.push_back(keptAliveClient(s.second));
        timedGet(*clients.back(), "SELECT 1"); // the password check
    }
    std::printf(
        "\nLatency, one kept-alive client: medians in ms; ratio = HTTP / (in-process + floor)\n| %-30s | %10s |",
        "query kind", "in-process");
    for (const auto &s : servers)
        std::printf(" %10s | %6s |", s.first.c_str(), "ratio");
    std::printf("\n|%s|------------|", std::string(32, '-').c_str());
    for (size_t k = 0; k < servers.size(); ++k)
        std::printf("------------|--------|");
    if (servers.size() == 2)
        std::printf(" 2nd/1st |");
    std::printf("\n");
    const QueryLimits limits;
    std::vector<double> floors(servers.size(), 0.0);
    std::vector<std::string> cpuLines;
    const auto cpuOf = [&pids](size_t k) {
        double ms = 0;
        for (const pid_t pid : pids[k])
            ms += cpuMs(pid);
        return ms;
    };
    for (const auto &[name, queries] : kinds) {
        std::vector<double> local;
        std::vector<std::vector<double>> remote(servers.size());
        std::vector<double> cpuBefore;
        for (size_t k = 0; k < servers.size(); ++k)
            cpuBefore.push_back(cpuOf(k));
        for (const std::string &sql : queries) {
            const auto start = Clock::now();
            const QueryOutcome outcome = inProcess->run(sql, limits);
            local.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!outcome.ok)
                std::cerr << "  in-process failed: " << outcome.body.substr(0, 160) << '\n';
            for (size_t k = 0; k < servers.size(); ++k)
                remote[k].push_back(timedGet(*clients[k], sql).ms);
        }
        const bool isFloor = name == kinds[0].first;
        std::printf("| %-30s | %10.3f |", name, median(local));
        for (size_t k = 0; k < servers.size(); ++k) {
            const double http = median(remote[k]);
            if (isFloor)
                floors[k] = http;
            std::printf(" %10.3f | %6s |", http,
                        isFloor ? "-" : (std::to_string(http / (median(local) + floors[k])).substr(0, 4)).c_str());
        }
        if (servers.size() == 2)
            std::printf(" %7.2f |", median(remote[1]) / median(remote[0]));
        std::printf("\n");
        char line[200];
        int used = std::snprintf(line, sizeof line, "| %-30s |", name);
        std::vector<double> cpu;
        for (size_t k = 0; k < servers.size(); ++k) {
            cpu.push_back((cpuOf(k) - cpuBefore[k]) / static_cast<double>(queries.size()));
            used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %10.3f |", cpu.back());
        }
        if (servers.size() == 2)
            std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %7.2f |",
                          cpu[1] / std::max(cpu[0], 1e-9));
        cpuLines.push_back(line);
    }
    std::printf("\nProcessor time per query in ms (server process, and MariaDB's own where it serves)\n| %-30s |",
                "query kind");
    for (const auto &s : servers)
        std::printf(" %10s |", s.first.c_str());
    std::printf(servers.size() == 2 ? " 2nd/1st |\n" : "\n");
    for (const std::string &line : cpuLines)
        std::printf("%s\n", line.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QueryConnection::configureEngine(); // as the server does
    std::map<std::string, std::string> opt{{"threads", "4"}, {"seconds", "10"}, {"soak-seconds", "60"}};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) == 0)
            opt[argv[i] + 2] = argv[i + 1];
    }
    if (!opt.count("server") || !opt.count("db")) {
        std::cerr << "usage: bench_dataserver --server PATH --db FILE [--threads N] [--seconds N] [--soak-seconds N]\n"
                     "FILE: a demo database, e.g. from: ostrevan-dataserver generate-demo --years 10 --db FILE\n";
        return 2;
    }
    const std::string server = opt["server"], db = opt["db"];
    const int threads = std::stoi(opt["threads"]);
    const int seconds = std::stoi(opt["seconds"]);
    const int soakSeconds = std::stoi(opt["soak-seconds"]);
    if (opt.count("synthesize-years")) {
        std::cerr << "writing a synthetic history (development only) ...\n";
        if (!synthesize(server, db, std::stoi(opt["synthesize-years"]))) {
            std::cerr << "cannot write " << db << '\n';
            return 1;
        }
    }

    {
        const std::string cmd =
            "echo '" + std::string(kPass) + "' | '" + server + "' add-user " + kUser + " --db '" + db + "' > /dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::cerr << "cannot add the bench user\n";
            return 1;
        }
    }
    Sample sample;
    if (!loadSample(db, sample)) {
        std::cerr << "the database holds too little data\n";
        return 1;
    }
    const ServerChild child = startServer(server, db, threads);
    if (child.port <= 0) {
        std::cerr << "the server did not start\n";
        return 1;
    }
    std::printf("database: %s, %lld runs; server threads %d; client machine = server machine (2 cores)\n\n", db.c_str(),
                sample.workraceRows, threads);
    {
        std::vector<std::pair<std::string, int>> servers{{"HTTP", child.port}};
        std::vector<std::vector<pid_t>> pids{{child.pid}};
        ServerChild baseline;
        if (opt.count("baseline")) {
            baseline = startServer(opt["baseline"], db, threads);
            servers.front().first = "HTTP";
            servers.insert(servers.begin(), {"baseline", baseline.port});
            pids.insert(pids.begin(), {baseline.pid});
        }
        if (opt.count("mariadb")) { // both backends side by side, each with its own floor
            servers.front().first = "SQLite";
            baseline = startServer(server, opt["mariadb"], threads, db);
            servers.push_back({"MariaDB", baseline.port});
            pids.push_back({baseline.pid});
            if (opt.count("mariadb-pid"))
                pids.back().push_back(static_cast<pid_t>(std::stol(opt["mariadb-pid"])));
        }
        const Kinds kinds = queryKinds(sample);
        latencyTable(db, kinds, servers, pids);
        if (opt.count("throughput-seconds"))
            throughputTable(kinds, servers, std::stod(opt["throughput-seconds"]));
        if (baseline.pid > 0) {
            kill(baseline.pid, SIGTERM);
            int status = 0;
            waitpid(baseline.pid, &status, 0);
        }
        if (opt.count("latency-only")) {
            kill(child.pid, SIGTERM);
            int status = 0;
            waitpid(child.pid, &status, 0);
            return 0;
        }
    }
    auto client = [&child] {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", child.port);
        c->set_url_encode(false);
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        c->set_read_timeout(60, 0);
        return c;
    };
    {
        auto warm = client(); // first request pays for the password check
        timedGet(*warm, trackSql(sample.locations[0]));
    }

    // Track look-ups from several clients at once.
    const int clients = std::max(1, threads);
    std::atomic<long> done{0}, failed{0};
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> pool;
    for (int t = 0; t < clients; ++t) {
        pool.emplace_back([&, t] {
            auto cli = client();
            std::mt19937 rng(static_cast<unsigned>(t));
            while (Clock::now() < until) {
                const Timed r = timedGet(*cli, trackSql(sample.locations[rng() % sample.locations.size()]));
                (r.ok ? done : failed)++;
            }
        });
    }
    for (auto &th : pool)
        th.join();
    std::printf("Track look-up: %.0f q/s with %d keep-alive clients over %d s (%ld failures)\n\n",
                static_cast<double>(done) / seconds, clients, seconds, failed.load());

    // The same queries (same seed) on each backend in turn; the answers' digests by query kind.
    using Answers = std::map<std::string, std::vector<size_t>>;
    const auto measureKinds = [&](int port, const char *backend) {
        Answers answers;
        const auto report = [&answers](const char *name, const std::vector<Timed> &samples) {
            printStats(name, summarise(samples));
            for (const Timed &t : samples)
                answers[name].push_back(t.digest);
        };
        std::printf("\n%s backend\n", backend);
        auto client = [port] {
            auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
            c->set_url_encode(false);
            c->set_keep_alive(true);
            c->set_tcp_nodelay(true);
            c->set_read_timeout(60, 0);
            return c;
        };
        std::printf("| %-44s | %5s | %8s | %8s | %8s | %8s | %s |\n", "query (one client, ms)", "n", "p50", "p95",
                    "p99", "max", "fail");
        std::printf("|%s|-------|----------|----------|----------|----------|---|\n", std::string(46, '-').c_str());
        auto cli = client();
        std::mt19937 rng(11);
        std::vector<Timed> horse, jockey, trainer, all;
        for (int i = 0; i < 200; ++i) {
            horse.push_back(timedGet(
                *cli, formStatsSql("A.WHorse= '" + sqlQuote(sample.horses[rng() % sample.horses.size()]) + "'")));
            jockey.push_back(timedGet(
                *cli, formStatsSql("A.WJockey= '" + sqlQuote(sample.jockeys[rng() % sample.jockeys.size()]) + "'")));
            trainer.push_back(timedGet(
                *cli,
                formStatsSql("(A.WTrainer = '" + sqlQuote(sample.trainers[rng() % sample.trainers.size()]) + "')")));
        }
        all = horse;
        all.insert(all.end(), jockey.begin(), jockey.end());
        all.insert(all.end(), trainer.begin(), trainer.end());
        report("form statistics, horse (LIMIT 0,90)", horse);
        report("form statistics, jockey (LIMIT 0,90)", jockey);
        report("form statistics, trainer (LIMIT 0,90)", trainer);
        printStats("form statistics, all three modes", summarise(all));

        std::vector<Timed> enrich;
        size_t enrichRows = 0;
        for (int i = 0; i < 50; ++i) {
            std::vector<std::string> horses;
            for (int k = 0; k < 150; ++k)
                horses.push_back(sample.horses[rng() % sample.horses.size()]);
            enrich.push_back(timedGet(*cli, enrichmentSql(horses)));
            enrichRows += enrich.back().rows;
        }
        report("enrichment, 150 horses", enrich);

        std::vector<Timed> history;
        size_t historyRows = 0;
        for (int round = 0; round < 3; ++round) {
            for (const auto &j : sample.busiestJockeys) {
                history.push_back(timedGet(*cli, jockeyRidesSql(j)));
                historyRows = std::max(historyRows, history.back().rows);
            }
        }
        report("full ride history, 5 busiest jockeys", history);

        std::vector<Timed> result;
        for (int i = 0; i < 200; ++i) {
            const auto &race = sample.races[rng() % sample.races.size()];
            Timed h = timedGet(*cli, resultHeaderSql(race));
            const Timed r = timedGet(*cli, resultRunnersSql(race));
            h.ms += r.ms;
            h.ok = h.ok && r.ok && h.rows == 1;
            h.digest = h.digest * 31 + r.digest;
            result.push_back(h);
        }
        report("race result, header + runners", result);

        std::vector<Timed> search;
        for (const auto &text : sample.searchTexts)
            search.push_back(timedGet(*cli, horseSearchSql(text)));
        report("horse search (Instr, LIMIT 0,30)", search);
        std::printf("\nenrichment answered %.0f horses per query on average; longest ride history %zu rows\n",
                    static_cast<double>(enrichRows) / enrich.size(), historyRows);
        return answers;
    };
    const Answers onSqlite = measureKinds(child.port, "SQLite");
    if (opt.count("mariadb")) {
        const ServerChild maria = startServer(server, opt["mariadb"], threads, db);
        if (maria.port <= 0) {
            std::cerr << "the MariaDB server process did not start\n";
        } else {
            {
                auto warm = std::make_unique<httplib::Client>("127.0.0.1", maria.port);
                warm->set_url_encode(false);
                timedGet(*warm, trackSql(sample.locations[0]));
            }
            const Answers onMariaDb = measureKinds(maria.port, "MariaDB");
            std::printf("\nanswers equal byte for byte on both backends:\n");
            for (const auto &[kind, digests] : onSqlite) {
                const std::vector<size_t> &other = onMariaDb.at(kind);
                size_t equal = 0;
                for (size_t i = 0; i < digests.size() && i < other.size(); ++i)
                    equal += digests[i] == other[i] ? 1 : 0;
                std::printf("  %-44s %zu of %zu\n", kind.c_str(), equal, digests.size());
            }
            kill(maria.pid, SIGTERM);
            int status = 0;
            waitpid(maria.pid, &status, 0);
        }
    }

    // Soak: a mixed load from several clients while the server's resident memory is sampled.
    std::printf("\nSoak, %d s of mixed queries from %d clients; server private resident memory (RssAnon, MiB):",
                soakSeconds, clients);
    std::fflush(stdout);
    const auto soakEnd = Clock::now() + std::chrono::seconds(soakSeconds);
    std::atomic<long> soakDone{0}, soakFailed{0};
    pool.clear();
    for (int t = 0; t < clients; ++t) {
        pool.emplace_back([&, t] {
            auto c = client();
            std::mt19937 r(static_cast<unsigned>(100 + t));
            while (Clock::now() < soakEnd) {
                std::string sql;
                switch (r() % 5) {
                case 0:
                    sql = trackSql(sample.locations[r() % sample.locations.size()]);
                    break;
                case 1:
                    sql = formStatsSql("A.WHorse= '" + sqlQuote(sample.horses[r() % sample.horses.size()]) + "'");
                    break;
                case 2:
                    sql = formStatsSql("A.WJockey= '" + sqlQuote(sample.jockeys[r() % sample.jockeys.size()]) + "'");
                    break;
                case 3:
                    sql = resultRunnersSql(sample.races[r() % sample.races.size()]);
                    break;
                default:
                    sql = horseSearchSql(sample.searchTexts[r() % sample.searchTexts.size()]);
                }
                (timedGet(*c, sql).ok ? soakDone : soakFailed)++;
            }
        });
    }
    const int samples = 6;
    for (int i = 0; i <= samples; ++i) {
        std::printf(" %.1f", rssKb(child.pid) / 1024.0);
        std::fflush(stdout);
        if (i < samples)
            std::this_thread::sleep_for(std::chrono::milliseconds(soakSeconds * 1000 / samples));
    }
    for (auto &th : pool)
        th.join();
    std::printf("\n%ld queries, %ld failures; total RSS including the mapped database file %.0f MiB\n", soakDone.load(),
                soakFailed.load(), rssKb(child.pid, "VmRSS:") / 1024.0);

    kill(child.pid, SIGTERM);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return 0;
}
