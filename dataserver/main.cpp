// ostrevan-dataserver: the form-data server and its maintenance commands.

#include "AdminCommands.h"
#include "CsvImporter.h"
#include "DemoGenerator.h"
#include "IndexCheck.h"
#include "MariaDb.h"
#include "MariaDbLoader.h"
#include "QueryConnection.h"
#include "QueryServer.h"

#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <iostream>
#include <map>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const kUsage =
    "usage: ostrevan-dataserver COMMAND ... --db FILE\n"
    "  serve --db FILE --listen HOST:PORT [--threads N] [--query-timeout-ms N] [--max-rows N] [--max-bytes N]\n"
    "        [--tls-cert FILE --tls-key FILE] [--users USERS.db]\n"
    "        [--max-connections N] [--max-per-address N] [--request-timeout-ms N] [--trusted-proxy ADDRESS,...]\n"
    "        [--max-queries-per-user N] [--max-queries-per-address N]\n"
    "      --threads N               event-loop threads, and queries run at once (default 8)\n"
    "      --query-timeout-ms N      one query's time (default 5000)\n"
    "      --max-rows N              rows of one answer (default 50000)\n"
    "      --max-bytes N             bytes of one answer (default 16777216)\n"
    "      --max-connections N       open connections in all (default 1024)\n"
    "      --max-per-address N       open connections from one address, an IPv6 address by its /64 (default 32)\n"
    "      --max-queries-per-user N  queries one account may have running; more are answered busy\n"
    "                                (default: half of --threads)\n"
    "      --max-queries-per-address N  queries running from one address (default: half of --threads)\n"
    "      --request-timeout-ms N    time to deliver a whole request, and to wait for a login check (default 10000)\n"
    "      --trusted-proxy ADDRESSES balancers (comma-separated IP addresses) whose X-Forwarded-For names the client\n"
    "  init --db FILE\n"
    "  add-user NAME --db FILE            (password on standard input)\n"
    "  import TABLE FILE.csv --db FILE\n"
    "  generate-demo [--seed N] [--years N] [--until YYYY-MM-DD] [--fields-dir DIR] --db FILE\n"
    "Every --db FILE may instead name a MariaDB database: --db mariadb://USER:PASSWORD@HOST:PORT/DATABASE\n"
    "(host localhost: through the local socket, named by ?socket=PATH after DATABASE if not the default);\n"
    "serve then reads its users from --users USERS.db (made by init and add-user with --db USERS.db).\n";

// A password typed at a terminal: asked for on stderr without echo, twice. Piped in, it is read as it comes.
int addUserCommand(const std::string &dbPath, const std::string &user)
{
    if (!isatty(STDIN_FILENO))
        return admincommands::addUser(dbPath, user, std::cin, std::cout, std::cerr);
    termios shown{};
    const bool canHide = tcgetattr(STDIN_FILENO, &shown) == 0;
    const auto ask = [&](const char *prompt) {
        std::cerr << prompt << std::flush;
        termios hidden = shown;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        hidden.c_lflag |= ECHONL;
        if (canHide)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
        std::string line;
        std::getline(std::cin, line);
        if (canHide)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
        return line;
    };
    const std::string password = ask(("Password for " + user + ": ").c_str());
    if (!password.empty() && ask("The same password again: ") != password) {
        std::cerr << "add-user: the two passwords differ; nothing changed\n";
        return 1;
    }
    std::istringstream typed(password);
    return admincommands::addUser(dbPath, user, typed, std::cout, std::cerr);
}

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

bool parseArgs(int argc, char **argv, Args &args, std::string &error)
{
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            std::string name = a.substr(2), val;
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                val = name.substr(eq + 1);
                name.resize(eq);
            } else if (i + 1 < argc) {
                val = argv[++i];
            } else {
                error = "option --" + name + " needs a value";
                return false;
            }
            args.options[name] = val;
        } else {
            args.positional.push_back(a);
        }
    }
    return true;
}

bool checkOptions(const Args &args, std::initializer_list<const char *> allowed, size_t positional, std::string &error)
{
    for (const auto &[name, val] : args.options) {
        bool ok = false;
        for (const char *a : allowed)
            ok = ok || name == a;
        if (!ok) {
            error = "unknown option --" + name;
            return false;
        }
    }
    if (!args.options.count("db")) {
        error = "--db FILE is required";
        return false;
    }
    if (args.positional.size() != positional) {
        error = "expected " + std::to_string(positional) + " argument(s) before the options";
        return false;
    }
    return true;
}

bool toNumber(const std::string &text, long long min, long long max, long long &out)
{
    try {
        size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= min && out <= max;
    } catch (...) {
        return false;
    }
}

// Without the indexes that init builds the statistics read whole tables, hundreds of times slower.
void warnOfMissingIndexes(bool mariadb, const std::vector<indexcheck::Index> &existing, const std::string &db)
{
    const std::vector<std::string> missing = indexcheck::missing(indexcheck::needed(mariadb), existing);
    if (missing.empty())
        return;
    std::cerr
        << "serve: warning: the form database lacks indexes that the client's queries need, so they will be slow:";
    for (size_t i = 0; i < missing.size(); ++i)
        std::cerr << (i ? "; " : " ") << missing[i];
    std::cerr
        << "\nserve: to build them, run once with an account that may create indexes: ostrevan-dataserver init --db "
        << db << '\n';
}

// The users file must be there; MariaDB may still be starting: until it answers, queries get "Error:".
bool checkMariaDb(const ServerOptions &opt)
{
    if (opt.usersPath.empty()) {
        std::cerr << "serve: a MariaDB database needs --users USERS.db for the query users\n";
        return false;
    }
    sqlite3 *users = nullptr;
    const bool usersOk =
        sqlite3_open_v2(opt.usersPath.c_str(), &users, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_exec(users, "SELECT count(*) FROM ServerUsers", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(users);
    if (!usersOk) {
        std::cerr << "serve: " << opt.usersPath << " holds no users (make it with init and add-user)\n";
        return false;
    }
    MariaDbAddress address;
    std::string error;
    if (!MariaDbAddress::parse(opt.dbPath, address, error)) {
        std::cerr << "serve: " << error << '\n';
        return false;
    }
    const auto conn = MariaDbConnection::open(address, MariaDbConnection::Purpose::Serve, error);
    std::vector<indexcheck::Index> indexes;
    if (!conn)
        std::cerr << "serve: " << address.display() << " does not answer yet (" << error
                  << "); queries fail until it does\n";
    else if (indexcheck::existing(conn->handle(), indexes, error))
        warnOfMissingIndexes(true, indexes, address.display());
    return true;
}

int serve(const Args &args)
{
    ServerOptions opt;
    opt.dbPath = args.options.at("db");
    const auto listen = args.options.find("listen");
    if (listen == args.options.end()) {
        std::cerr << "serve: --listen HOST:PORT is required\n";
        return 2;
    }
    const size_t colon = listen->second.rfind(':');
    long long port = 0, n = 0;
    if (colon == std::string::npos || !toNumber(listen->second.substr(colon + 1), 0, 65535, port)) {
        std::cerr << "serve: --listen wants HOST:PORT\n";
        return 2;
    }
    opt.host = listen->second.substr(0, colon);
    opt.port = static_cast<int>(port);
    struct NumberOption {
        const char *name;
        long long min, max;
        long long *target;
    };
    long long threads = opt.threads, timeout = opt.limits.timeoutMs, rows = opt.limits.maxRows,
              bytes = static_cast<long long>(opt.limits.maxBytes), connections = opt.maxConnections,
              perAddress = opt.maxPerAddress, requestTimeout = opt.requestTimeoutMs, queriesPerUser = 0,
              queriesPerAddress = 0;
    for (const NumberOption &o :
         {NumberOption{"threads", 1, 256, &threads}, NumberOption{"query-timeout-ms", 10, 600000, &timeout},
          NumberOption{"max-rows", 1, 100000000, &rows}, NumberOption{"max-bytes", 1024, 1LL << 31, &bytes},
          NumberOption{"max-connections", 1, 60000, &connections},
          NumberOption{"max-per-address", 1, 60000, &perAddress},
          NumberOption{"request-timeout-ms", 100, 600000, &requestTimeout},
          NumberOption{"max-queries-per-user", 1, 256, &queriesPerUser},
          NumberOption{"max-queries-per-address", 1, 256, &queriesPerAddress}}) {
        const auto it = args.options.find(o.name);
        if (it == args.options.end())
            continue;
        if (!toNumber(it->second, o.min, o.max, n)) {
            std::cerr << "serve: --" << o.name << " wants a number from " << o.min << " to " << o.max << '\n';
            return 2;
        }
        *o.target = n;
    }
    opt.tlsCert = args.options.count("tls-cert") ? args.options.at("tls-cert") : std::string();
    opt.tlsKey = args.options.count("tls-key") ? args.options.at("tls-key") : std::string();
    if (opt.tlsCert.empty() != opt.tlsKey.empty()) {
        std::cerr << "serve: --tls-cert and --tls-key go together\n";
        return 2;
    }
    if (args.options.count("trusted-proxy")) {
        std::string list = args.options.at("trusted-proxy");
        for (size_t start = 0; start <= list.size();) {
            const size_t comma = std::min(list.find(',', start), list.size());
            const std::string address = list.substr(start, comma - start);
            unsigned char buf[sizeof(in6_addr)];
            if (inet_pton(AF_INET, address.c_str(), buf) != 1 && inet_pton(AF_INET6, address.c_str(), buf) != 1) {
                std::cerr << "serve: --trusted-proxy wants IP addresses separated by commas, not \"" << address
                          << "\"\n";
                return 2;
            }
            opt.trustedProxies.push_back(address);
            start = comma + 1;
        }
    }
    opt.threads = static_cast<int>(threads);
    opt.maxConnections = static_cast<int>(connections);
    opt.maxPerAddress = static_cast<int>(perAddress);
    opt.requestTimeoutMs = static_cast<int>(requestTimeout);
    opt.maxQueriesPerUser = static_cast<int>(queriesPerUser);
    opt.maxQueriesPerAddress = static_cast<int>(queriesPerAddress);
    opt.limits.timeoutMs = static_cast<int>(timeout);
    opt.limits.maxRows = rows;
    opt.limits.maxBytes = static_cast<size_t>(bytes);

    std::string error;
    opt.usersPath = args.options.count("users") ? args.options.at("users") : std::string();
    if (FormBackend::isMariaDb(opt.dbPath)) {
        if (!checkMariaDb(opt))
            return opt.usersPath.empty() ? 2 : 1;
    } else if (!QueryConnection::open(opt.dbPath, error)) {
        std::cerr << "serve: cannot open " << opt.dbPath << " read-only: " << error << '\n';
        return 1;
    } else {
        sqlite3 *db = nullptr;
        std::vector<indexcheck::Index> indexes;
        if (sqlite3_open_v2(opt.dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            indexcheck::existing(db, indexes, error))
            warnOfMissingIndexes(false, indexes, opt.dbPath);
        sqlite3_close_v2(db);
    }
    // Every open client connection holds a descriptor; the usual soft limit of 1024 would stop accepting early.
    // The engine's event loop is epoll, which has no descriptor ceiling of its own.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals are taken by one thread with sigwait, so the stop request never runs inside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QueryServer server(opt);
    std::thread signalThread([&server, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    });
    const bool ok = server.run();
    pthread_kill(signalThread.native_handle(), SIGTERM); // wakes the waiter when run() ended by itself
    signalThread.join();
    std::cerr << "stopped\n";
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QueryConnection::configureEngine();
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    // The files made here (form databases and their users, demo fields) are for the owner and the group.
    umask(umask(0) | 0007);
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    Args args;
    std::string error;
    if (!parseArgs(argc, argv, args, error)) {
        std::cerr << command << ": " << error << '\n' << kUsage;
        return 2;
    }
    if (command == "serve") {
        if (!checkOptions(args,
                          {"db", "listen", "threads", "query-timeout-ms", "max-rows", "max-bytes", "tls-cert",
                           "tls-key", "users", "max-connections", "max-per-address", "request-timeout-ms",
                           "trusted-proxy", "max-queries-per-user", "max-queries-per-address"},
                          0, error)) {
            std::cerr << "serve: " << error << '\n';
            return 2;
        }
        return serve(args);
    }
    if (command == "init") {
        if (!checkOptions(args, {"db"}, 0, error)) {
            std::cerr << "init: " << error << '\n';
            return 2;
        }
        if (FormBackend::isMariaDb(args.options["db"]))
            return mariadbloader::init(args.options["db"], std::cout, std::cerr);
        return admincommands::init(args.options["db"], std::cout, std::cerr);
    }
    if (command == "add-user") {
        if (!checkOptions(args, {"db"}, 1, error)) {
            std::cerr << "add-user: " << error << '\n';
            return 2;
        }
        if (FormBackend::isMariaDb(args.options["db"])) {
            std::cerr << "add-user: query users live in a SQLite file: add-user NAME --db USERS.db\n";
            return 2;
        }
        return addUserCommand(args.options["db"], args.positional[0]);
    }
    if (command == "import") {
        if (!checkOptions(args, {"db"}, 2, error)) {
            std::cerr << "import: " << error << '\n';
            return 2;
        }
        if (FormBackend::isMariaDb(args.options["db"]))
            return mariadbloader::import(args.options["db"], args.positional[0], args.positional[1], std::cout,
                                         std::cerr);
        return CsvImporter::run(args.options["db"], args.positional[0], args.positional[1], std::cout, std::cerr);
    }
    if (command == "generate-demo") {
        if (!checkOptions(args, {"db", "seed", "years", "until", "fields-dir"}, 0, error)) {
            std::cerr << "generate-demo: " << error << '\n';
            return 2;
        }
        DemoOptions demo;
        demo.dbPath = args.options["db"];
        long long seed = 1;
        if (args.options.count("seed") && !toNumber(args.options["seed"], 0, 0xFFFFFFFFLL, seed)) {
            std::cerr << "generate-demo: --seed wants a whole number\n";
            return 2;
        }
        demo.seed = static_cast<unsigned>(seed);
        if (args.options.count("years")) {
            try {
                size_t used = 0;
                demo.years = std::stod(args.options["years"], &used);
                if (used != args.options["years"].size() || demo.years <= 0 || demo.years > 50)
                    throw std::invalid_argument("years");
            } catch (...) {
                std::cerr << "generate-demo: --years wants a number of years (up to 50)\n";
                return 2;
            }
        }
        demo.until = args.options.count("until") ? args.options["until"] : std::string();
        if (!demo.until.empty() && (demo.until.size() != 10 || demo.until[4] != '-' || demo.until[7] != '-')) {
            std::cerr << "generate-demo: --until wants YYYY-MM-DD\n";
            return 2;
        }
        demo.fieldsDir = args.options.count("fields-dir") ? args.options["fields-dir"] : std::string();
        if (FormBackend::isMariaDb(demo.dbPath))
            return mariadbloader::generateDemo(demo.dbPath, demo, std::cout, std::cerr);
        return generateDemo(demo, std::cout, std::cerr);
    }
    std::cerr << "unknown command " << command << '\n' << kUsage;
    return 2;
}
