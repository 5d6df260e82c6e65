// Benchmark of the table-driven transfers: a generated state of many schools, all districts, one
// year, exported through the transfer (76 tables and the optional groups, through the pipeline
// engine) into a fresh intermediate database, then imported from that file into the emptied state.
// The same tables are also copied by the minimal array copy over ODBC (the benchmark's own
// connections, the SQLite files through their ODBC driver) with the same commit interval. Prints
// seconds and rows per second of each.
//   tabled_export [schools]     default 5000; the state is SQLite (STATE_LITE), and also PostgreSQL
//                               (a database of its own) when T4RX_PG_PORT is set
//   tabled_export latency <schools> <ms,...>
//                               the PostgreSQL state only, reached through the benchmark's delay proxy
//                               (bench/delay_proxy.h, on the port after T4RX_PG_PORT), each direction
//                               held each of the delays in turn: seconds of the export and the import
//                               with the SQLite library, the round trips of each, and each time
//                               against the first delay's
// Writes its own odbc.ini in a temporary folder; the PostgreSQL login comes from T4RX_PG_HOST,
// T4RX_PG_PORT, T4RX_PG_USER and T4RX_PG_PASSWORD (scripts/pg.sh start prints them).
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/delay_proxy.h"
#include "bench/library_copy.h"
#include "bench/libpq_upsert.h"
#include "bench/minimal_copy.h"
#include "console/create_tables.h"
#include "console/uo_pipe.h"
#include "pipelines/definitions.h"
#include "runtime/core/builtins.h"
#include "runtime/db/sql_text.h"
#include "runtime/dialects/dialect.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "runtime/db/odbc.h"
#include "schema/statedata.h"
#include "transfers/tabled/outside_definitions.h"
#include "transfers/tabled/run.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kYear = "2009-10";

std::string env(const char* k, const char* def = "") {
    const char* v = std::getenv(k);
    return v ? v : def;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The console of a run that nobody watches: it keeps the texts and the log, answers nothing else.
class QuietConsole : public console::ConsolePort {
public:
    rt::Transaction* orcl = nullptr;
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::string> log, pipes;
    std::set<std::string> failed;
    std::vector<std::unique_ptr<rt::Transaction>> xport;
    rt::pipe::ErrorRows errors;

    std::string title = "Export School and Village data";

    std::string gyear() const override { return kYear; }
    std::string titleText() const override { return title; }
    std::optional<std::string> tdistcd() const override { return std::nullopt; }
    int enrLevel() const override { return 2; }
    int casteId() const override { return 0; }
    void setCasteId(int) override {}
    bool isChecked(std::string_view box) const override { return box != "cbx_shutdown"; }
    std::string text(std::string_view c) const override {
        auto it = texts.find(c);
        return it == texts.end() ? std::string() : it->second;
    }
    void setText(std::string_view c, const std::string& t) override {
        texts[std::string(c)] = t;
        if (c == "st_pipe") pipes.push_back(t);
    }
    void setEnabled(std::string_view, bool) override {}
    void setVisible(std::string_view, bool) override {}
    void addMessage(const std::string&) override {}
    rt::Transaction& newXportDb(const std::string& dbms, const std::string& database,
                                const std::string& dbparm) override {
        xport.push_back(std::make_unique<rt::Transaction>());
        xport.back()->DBMS = dbms;
        xport.back()->Database = database;
        xport.back()->DBParm = dbparm;
        return *xport.back();
    }
    rt::Transaction* xportDb() override { return xport.empty() ? nullptr : xport.back().get(); }
    rt::Transaction& tranOrcl() override { return *orcl; }
    rt::pipe::ErrorRows& errorRows() override { return errors; }
    void showErrorRows() override {}
    void clearErrorRows() override { errors.clear(); }
    void pipeError(int, const std::string& name) override { failed.insert(name); }
    std::vector<console::CreationFailure> createTables() override { return console::createTables(*xportDb()); }
    void writeLog(const std::string& line) override { log.push_back(line); }
    std::string logFault() override { return {}; }
    void repaint() override {}
};

// Runs one statement outside a transaction (CREATE/DROP DATABASE) on the server's maintenance database.
bool pgAdmin(const std::string& sql) {
    SQLHDBC h = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, rt::odbc::environment(), &h);
    rt::odbc::Dbc dbc(h);
    std::string cs = "DSN=PG_ADMIN;UID=" + env("T4RX_PG_USER", "t4rx") + ";PWD={" + env("T4RX_PG_PASSWORD") + "};";
    SQLRETURN rc = SQLDriverConnect(h, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        std::fprintf(stderr, "PostgreSQL: %s\n", dbc.diag(rc, "connect").text().c_str());
        return false;
    }
    SQLHSTMT s = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, h, &s);
    rt::odbc::Stmt st(s);
    rc = SQLExecDirect(s, (SQLCHAR*)sql.c_str(), SQL_NTS);
    bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    if (!ok) std::fprintf(stderr, "%s: %s\n", sql.c_str(), st.diag(rc, "exec").text().c_str());
    st.reset();
    SQLDisconnect(h);
    return ok;
}

struct Setup {
    std::string dir, pgDatabase;
};

bench::DelayProxy* proxy = nullptr; // the latency run's proxy in front of the PostgreSQL server

int proxyPort() { return std::atoi(env("T4RX_PG_PORT").c_str()) + 1; }

Setup writeIni() {
    Setup s;
    char tmpl[] = "/tmp/t4rx-tabled-bench-XXXXXX";
    s.dir = mkdtemp(tmpl);
    s.pgDatabase = "t4rx_bench_" + std::to_string(getpid());
    std::ofstream ini(s.dir + "/odbc.ini");
    for (const char* dsn : {"T4RXport", "STATE_LITE"})
        ini << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << s.dir << "/" << dsn << ".db\nTimeout=5000\nStepAPI=1\n\n";
    if (!env("T4RX_PG_PORT").empty())
        for (const auto& [dsn, db] : {std::pair<std::string, std::string>{"PG_ADMIN", "postgres"}, {"STATE_PG", s.pgDatabase}})
            ini << "[" << dsn << "]\nDriver=PostgreSQL ANSI\nServername=" << env("T4RX_PG_HOST", "127.0.0.1")
                << "\nPort=" << (proxy && dsn == "STATE_PG" ? std::to_string(proxyPort()) : env("T4RX_PG_PORT"))
                << "\nDatabase=" << db
                << "\nUseDeclareFetch=1\nFetch=1000\nProtocol=7.4-2\nUseServerSidePrepare=1\n\n";
    ini.close();
    setenv("ODBCINI", (s.dir + "/odbc.ini").c_str(), 1);
    setenv("T4RX_CONFIG", (s.dir + "/t4rx.ini").c_str(), 1);
    return s;
}

bool connectState(rt::Transaction& t, const std::string& dsn) {
    t.DBMS = rt::kOracleDbms;
    t.ServerName = dsn;
    bool pg = dsn == "STATE_PG";
    t.UserID = t.LogID = pg ? env("T4RX_PG_USER", "t4rx") : "";
    t.LogPass = pg ? env("T4RX_PG_PASSWORD") : "";
    t.DBParm = "Connectstring='DSN=" + dsn + "'";
    t.connect();
    if (t.SQLCode != 0) std::fprintf(stderr, "%s: %s\n", dsn.c_str(), t.SQLErrText.c_str());
    return t.SQLCode == 0;
}

// A fresh intermediate database file: the template, then the console's table creation.
bool freshIntermediate(const Setup& s) {
    fs::remove(s.dir + "/T4RXport.db");
    std::string error;
    if (bench::fileOf("T4RXport", error).empty()) {
        std::fprintf(stderr, "intermediate: %s\n", error.c_str());
        return false;
    }
    rt::Transaction x;
    x.DBMS = rt::kOdbcDbms;
    x.DBParm = "Connectstring='DSN=T4RXport'";
    x.connect();
    if (x.SQLCode != 0 || !statedata::createIntermediateTemplate(x, error)) {
        std::fprintf(stderr, "intermediate: %s%s\n", x.SQLErrText.c_str(), error.c_str());
        return false;
    }
    console::createTables(x);
    return true;
}

long writtenOf(const std::vector<std::string>& log) {
    long rows = 0;
    for (const std::string& l : log)
        if (size_t at = l.find("\tWritten : "); at != std::string::npos) rows += rt::toLong(l.substr(at + 11));
    return rows;
}

// What one definition reads, in the source's dialect, with the values the transfers give its arguments.
std::string selectOf(const rt::pipe::Definition& d, const rt::Dialect& source) {
    std::string sql = source.rewrite(rt::pipe::selectSql(d.retrieval));
    std::vector<std::string> names;
    sql = rt::sql::replaceHostVariables(sql, names);
    std::string select;
    size_t n = 0;
    for (char c : sql) {
        if (c != '?') {
            select += c;
            continue;
        }
        std::string name = rt::lowerName(names[n++]);
        select += name == "tyear" ? rt::sql::quoteLiteral(kYear) : name == "tcasteid" ? std::string("0") : "NULL";
    }
    return select;
}

// The minimal copy of what one definition copies.
bench::CopyResult minimalTable(const rt::pipe::Definition& d, const bench::OdbcLink& src, const bench::OdbcLink& dst) {
    const std::string select = selectOf(d, src.dialect());
    std::vector<bench::CopyColumn> cols;
    std::string list, marks, keys, sets;
    for (size_t i = 0; i < d.destination.size(); ++i) {
        const auto& c = d.destination[i];
        const auto& s = d.source[i];
        std::string q = dst.dialect().quoteIdentifier(c.name);
        list += (i ? ", " : "") + q;
        marks += i ? ", ?" : "?";
        if (c.key) keys += (keys.empty() ? "" : ", ") + q;
        else sets += (sets.empty() ? "" : ", ") + q + " = excluded." + q;
        int size = std::atoi(c.dbtype.c_str() + std::min(c.dbtype.find('(') + 1, c.dbtype.size()));
        if (c.type == "datetime")
            cols.push_back({SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), 19});
        else if (s.type == "double")
            cols.push_back({SQL_C_DOUBLE, SQL_DOUBLE, sizeof(double), 15});
        else if (c.type == "decimal")
            cols.push_back({SQL_C_SBIGINT, SQL_BIGINT, sizeof(long long), 19});
        else // the widest UTF-8 encoding of size characters
            cols.push_back({SQL_C_CHAR, SQL_VARCHAR, size * 4 + 1, static_cast<SQLULEN>(size)});
    }
    std::string insert = "INSERT INTO " + dst.dialect().quoteIdentifier(d.destinationTable) + " (" + list +
                         ") VALUES (" + marks + ") ON CONFLICT (" + keys + ") DO " +
                         (sets.empty() ? std::string("NOTHING") : "UPDATE SET " + sets);
    return bench::minimalCopy(src.get(), dst.get(), select, insert, cols, d.commit, d.commit);
}

// Deletes every row of the state's tables, so an import writes into an empty state.
bool emptyState(rt::Transaction& orcl) {
    for (const auto& t : statedata::tables()) {
        orcl.executeImmediate("DELETE FROM " + rt::upper(t.name));
        if (orcl.SQLCode != 0) {
            std::fprintf(stderr, "emptying %s: %s\n", t.name.c_str(), orcl.SQLErrText.c_str());
            return false;
        }
    }
    orcl.commit();
    return orcl.SQLCode == 0;
}

struct Timing {
    long rows = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? rows / seconds : 0; }
};

// The minimal copy of the tables a run copied, from src into dst.
bool minimalRun(const QuietConsole& c, const bench::OdbcLink& src, const bench::OdbcLink& dst, Timing& out) {
    for (const std::string& name : c.pipes) {
        if (c.failed.count(name)) continue;
        rt::pipe::Definition d;
        std::string error;
        const std::string* text = rt::LibraryList::instance().findDefinition(name);
        if (!text || !rt::pipe::parseDefinition(name, *text, d, error)) return false;
        auto m0 = std::chrono::steady_clock::now();
        bench::CopyResult r = minimalTable(d, src, dst);
        out.seconds += seconds(m0);
        if (!r.ok) {
            std::fprintf(stderr, "minimal copy of %s: %s\n", name.c_str(), r.error.c_str());
            return false;
        }
        out.rows += r.rows;
    }
    return true;
}

void report(const char* direction, const Timing& transfer, const Timing& minimal) {
    std::printf("  %-6s transfer %7.2f s %9.0f rows/s | minimal ODBC copy %7.2f s %9.0f rows/s (rows %ld)\n", direction,
                transfer.seconds, transfer.rate(), minimal.seconds, minimal.rate(), minimal.rows);
}

struct Runs {
    Timing exported, imported;
    long exportTrips = 0, importTrips = 0; // through the proxy
    QuietConsole ex, im; // what each direction ran
};

// The export into a fresh file and the import of the exported file into the emptied state.
bool runBoth(const Setup& s, const std::string& dsn, Runs& r) {
    rt::Transaction orcl;
    if (!connectState(orcl, dsn) || !freshIntermediate(s)) return false;
    r.ex.orcl = &orcl;
    r.ex.texts["ddlb_block"] = "0000 - All Districts";
    console::setW_xport(&r.ex);
    if (proxy) proxy->resetRoundTrips();
    auto t0 = std::chrono::steady_clock::now();
    tabled::run(tabled::exportDirection(), r.ex);
    r.exported = {writtenOf(r.ex.log), seconds(t0)};
    if (proxy) r.exportTrips = proxy->roundTrips();
    console::setW_xport(nullptr);
    r.ex.xport.clear(); // closed: the file holds every committed row by itself
    fs::copy_file(s.dir + "/T4RXport.db", s.dir + "/exported.db", fs::copy_options::overwrite_existing);

    fs::copy_file(s.dir + "/exported.db", s.dir + "/T4RXport.db", fs::copy_options::overwrite_existing);
    if (!emptyState(orcl)) return false;
    r.im.orcl = &orcl;
    r.im.title = "Import School and Village data";
    r.im.texts["ddlb_block"] = "0000 - All Districts";
    console::setW_xport(&r.im);
    if (proxy) proxy->resetRoundTrips();
    t0 = std::chrono::steady_clock::now();
    tabled::run(tabled::importDirection(), r.im);
    r.imported = {writtenOf(r.im.log), seconds(t0)};
    if (proxy) r.importTrips = proxy->roundTrips();
    console::setW_xport(nullptr);
    r.im.xport.clear();
    return true;
}

bool fillState(const std::string& dsn, int schools) {
    rt::Transaction orcl;
    std::string error;
    if (dsn != "STATE_PG" && bench::fileOf(dsn, error).empty()) {
        std::fprintf(stderr, "%s: %s\n", dsn.c_str(), error.c_str());
        return false;
    }
    if (!connectState(orcl, dsn)) return false;
    statedata::Options options;
    options.schools = schools;
    options.years = {kYear};
    statedata::Summary summary;
    if (!statedata::createStateTables(orcl, error) || !statedata::fillState(orcl, options, &summary, error)) {
        std::fprintf(stderr, "%s: %s\n", dsn.c_str(), error.c_str());
        return false;
    }
    return true;
}

// libpq's connection string of the state's database through the proxy.
std::string proxiedConninfo(const Setup& s) {
    auto value = [](const std::string& v) {
        std::string q = "'";
        for (char c : v) q += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return q + "'";
    };
    return "host=" + value(env("T4RX_PG_HOST", "127.0.0.1")) + " port=" + std::to_string(proxyPort()) +
           " dbname=" + value(s.pgDatabase) + " user=" + value(env("T4RX_PG_USER", "t4rx")) +
           " password=" + value(env("T4RX_PG_PASSWORD"));
}

// The definitions an import ran, each as its library holds it.
std::vector<rt::pipe::Definition> ranDefinitions(const QuietConsole& c) {
    std::vector<rt::pipe::Definition> out;
    for (const std::string& name : c.pipes) {
        if (c.failed.count(name)) continue;
        rt::pipe::Definition d;
        std::string error;
        const std::string* text = rt::LibraryList::instance().findDefinition(name);
        if (text && rt::pipe::parseDefinition(name, *text, d, error)) out.push_back(std::move(d));
    }
    return out;
}

// The rows of the state's tables the definitions write.
long heldRows(rt::Transaction& orcl, const std::vector<rt::pipe::Definition>& defs) {
    std::set<std::string> tables;
    for (const auto& d : defs) tables.insert(rt::upper(d.destinationTable));
    long rows = 0;
    for (const std::string& t : tables) {
        std::vector<rt::Value> into;
        orcl.selectInto("SELECT COUNT(*) FROM " + t, {}, into);
        if (orcl.SQLCode == 0 && !into.empty()) rows += static_cast<long>(into[0].number());
    }
    orcl.commit();
    return rows;
}

// What the import wrote, written again into the emptied state as one libpq COPY of each
// definition's rows from the exported file, through the proxy: the least a server takes them in.
bool oneCopyImport(const Setup& s, const QuietConsole& im, Timing& out) {
    rt::Transaction orcl;
    if (!connectState(orcl, "STATE_PG") || !emptyState(orcl)) return false;
    std::string error;
    sqlite3* lite = bench::openFile(s.dir + "/exported.db", error);
    if (!lite) {
        std::fprintf(stderr, "exported file: %s\n", error.c_str());
        return false;
    }
    // Connected before the clock starts, as the import's connection is.
    std::unique_ptr<PGconn, void (*)(PGconn*)> pg(PQconnectdb(proxiedConninfo(s).c_str()), PQfinish);
    bool ok = PQstatus(pg.get()) == CONNECTION_OK;
    if (!ok) std::fprintf(stderr, "one COPY: %s\n", PQerrorMessage(pg.get()));
    auto t0 = std::chrono::steady_clock::now();
    for (const rt::pipe::Definition& d : ok ? ranDefinitions(im) : std::vector<rt::pipe::Definition>{}) {
        bench::UpsertInto to;
        to.table = rt::postgresDialect().quoteIdentifier(d.destinationTable);
        for (const auto& c : d.destination) to.columns.push_back(rt::postgresDialect().quoteIdentifier(c.name));
        bench::UpsertResult r = bench::libpqCopyIn(pg.get(), lite, selectOf(d, rt::sqliteDialect()), to, 0);
        if (!r.ok) {
            std::fprintf(stderr, "one COPY of %s: %s\n", d.name.c_str(), r.error.c_str());
            ok = false;
            break;
        }
        out.rows += r.rows;
    }
    out.seconds = seconds(t0);
    bench::closeFile(lite);
    return ok;
}

// pgloader (when it is installed: a peer to measure against, nothing the program needs) loading the
// exported file's tables that the import read into the emptied state, through the proxy: its own
// way of copying a SQLite database into PostgreSQL, its data only. Rows: what the state then holds.
bool pgloaderImport(const Setup& s, const QuietConsole& im, Timing& out) {
    if (std::system("command -v pgloader >/dev/null 2>&1") != 0) return false;
    rt::Transaction orcl;
    if (!connectState(orcl, "STATE_PG") || !emptyState(orcl)) return false;
    std::vector<rt::pipe::Definition> defs = ranDefinitions(im);
    std::set<std::string> sources;
    for (const auto& d : defs) sources.insert(rt::lowerName(d.retrieval.table));
    std::string names;
    for (const std::string& t : sources) names += (names.empty() ? "'" : ", '") + t + "'";
    const std::string load = s.dir + "/import.load";
    {
        std::ofstream f(load);
        f << "LOAD DATABASE\n  FROM sqlite://" << s.dir << "/exported.db\n  INTO postgresql://"
          << env("T4RX_PG_USER", "t4rx") << ":" << env("T4RX_PG_PASSWORD") << "@" << env("T4RX_PG_HOST", "127.0.0.1")
          << ":" << proxyPort() << "/" << s.pgDatabase << "\n  WITH data only\n  INCLUDING ONLY TABLE NAMES LIKE "
          << names << ";\n";
    }
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system(("pgloader --quiet " + load + " > " + s.dir + "/pgloader.log 2>&1").c_str());
    out.seconds = seconds(t0);
    out.rows = heldRows(orcl, defs);
    if (rc != 0) std::fprintf(stderr, "pgloader failed: see %s/pgloader.log\n", s.dir.c_str());
    return rc == 0;
}

// The PostgreSQL state through the proxy at each delay: both directions with the SQLite library.
int latency(const Setup& s, int schools, const std::string& delays) {
    proxy->setDelayMs(0);
    if (!fillState("STATE_PG", schools)) return 1;
    std::printf("STATE_PG %d schools through a delay proxy; seconds (round trips), and against the first delay;\n"
                "the import's rows also as one libpq COPY a table, and by pgloader (when installed), each into the\n"
                "emptied state, with the import's time against theirs\n"
                "| one-way delay | export | import | tables (rows) exported, imported | one COPY a table | "
                "import / one COPY | pgloader (rows) | import / pgloader |\n|---|---|---|---|---|---|---|---|\n",
                schools);
    double firstExport = 0, firstImport = 0;
    std::string list = delays + ",";
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
        int ms = std::atoi(list.substr(at, comma - at).c_str());
        proxy->setDelayMs(ms);
        Runs r;
        if (!runBoth(s, "STATE_PG", r)) return 1;
        if (firstExport == 0) firstExport = r.exported.seconds, firstImport = r.imported.seconds;
        std::printf("| %d ms | %.2f s (%ld) x%.1f | %.2f s (%ld) x%.1f | %zu (%ld), %zu (%ld) |", ms,
                    r.exported.seconds, r.exportTrips, r.exported.seconds / firstExport, r.imported.seconds,
                    r.importTrips, r.imported.seconds / firstImport, r.ex.pipes.size() - r.ex.failed.size(),
                    r.exported.rows, r.im.pipes.size() - r.im.failed.size(), r.imported.rows);
        Timing copy, loader;
        if (!oneCopyImport(s, r.im, copy)) return 1;
        std::printf(" %.2f s (%ld) | %.2f |", copy.seconds, copy.rows, r.imported.seconds / copy.seconds);
        if (pgloaderImport(s, r.im, loader))
            std::printf(" %.2f s (%ld) | %.2f |\n", loader.seconds, loader.rows, r.imported.seconds / loader.seconds);
        else
            std::printf(" - | - |\n");
        std::fflush(stdout);
    }
    return 0;
}

int benchOne(const Setup& s, const std::string& dsn, int schools) {
    if (!fillState(dsn, schools)) return 1;
    Runs library;
    if (!runBoth(s, dsn, library)) return 1;

    // The minimal copy over ODBC of the same tables, into a fresh file and back into the emptied state.
    Timing exportMinimal, importMinimal;
    {
        bool pg = dsn == "STATE_PG";
        std::string user = pg ? env("T4RX_PG_USER", "t4rx") : "", password = pg ? env("T4RX_PG_PASSWORD") : "";
        bench::OdbcLink orcl, x;
        std::string error;
        if (!freshIntermediate(s) || !orcl.open(dsn, user, password, error) || !x.open("T4RXport", "", "", error) ||
            !minimalRun(library.ex, orcl, x, exportMinimal)) {
            std::fprintf(stderr, "minimal export: %s\n", error.c_str());
            return 1;
        }
        x.close();
        orcl.close();
        fs::copy_file(s.dir + "/exported.db", s.dir + "/T4RXport.db", fs::copy_options::overwrite_existing);
        {
            rt::Transaction state;
            if (!connectState(state, dsn) || !emptyState(state)) return 1;
        }
        if (!orcl.open(dsn, user, password, error) || !x.open("T4RXport", "", "", error) ||
            !minimalRun(library.im, x, orcl, importMinimal)) {
            std::fprintf(stderr, "minimal import: %s\n", error.c_str());
            return 1;
        }
    }

    std::printf("%-10s %d schools, export %zu tables (%zu failed by design) %ld rows, import %zu tables (%zu failed) %ld rows\n",
                dsn.c_str(), schools, library.ex.pipes.size(), library.ex.failed.size(), library.exported.rows,
                library.im.pipes.size(), library.im.failed.size(), library.imported.rows);
    report("export", library.exported, exportMinimal);
    report("import", library.imported, importMinimal);
    bool same = library.exported.rows == exportMinimal.rows && library.imported.rows == importMinimal.rows;
    if (!same) std::printf("  the copies wrote different numbers of rows\n");
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bool delayed = argc == 4 && std::string(argv[1]) == "latency";
    int schools = argc > 1 ? std::atoi(argv[delayed ? 2 : 1]) : 5000;
    bench::DelayProxy delay;
    if (delayed) {
        std::string error;
        if (env("T4RX_PG_PORT").empty() || !delay.start(proxyPort(), std::atoi(env("T4RX_PG_PORT").c_str()), error)) {
            std::fprintf(stderr, "latency needs T4RX_PG_PORT and a free port after it: %s\n", error.c_str());
            return 1;
        }
        proxy = &delay;
    }
    Setup s = writeIni();
    rt::ScriptedDialogs dialogs;
    rt::setDialogs(&dialogs);
    auto& list = rt::LibraryList::instance();
    auto pp2k = std::make_shared<rt::Library>("t4rxpp2k");
    pp2k::registerDefinitions(*pp2k);
    list.append(pp2k);
    auto outside = std::make_shared<rt::Library>("t4rximport");
    tabled::registerOutsideDefinitions(*outside);
    list.append(outside);

    int rc = delayed ? 0 : benchOne(s, "STATE_LITE", schools);
    if (!env("T4RX_PG_PORT").empty()) {
        if (!pgAdmin("CREATE DATABASE " + s.pgDatabase)) return 1;
        rc |= delayed ? latency(s, schools, argv[3]) : benchOne(s, "STATE_PG", schools);
        pgAdmin("DROP DATABASE IF EXISTS " + s.pgDatabase + " WITH (FORCE)");
    }
    rt::setDialogs(nullptr);
    fs::remove_all(s.dir);
    return rc;
}
