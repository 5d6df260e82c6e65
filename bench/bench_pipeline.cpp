// Benchmark of the pipeline engine on the 123-column enrolment table, in both directions: from the
// state (the SQLite data source STATE_LITE or the PostgreSQL data source STATE_PG) into the
// intermediate database (T4RXport), and from there back into a table of the state. The PostgreSQL
// state is reached either way the program reaches it: "pg" through libpq (its default), "pgodbc"
// through its ODBC driver ([connection] postgresql=odbc). Each copy runs
//  - through the engine (the SQLite files held by the SQLite library, as the program holds them),
//  - as the least copy the machine allows (bench/library_copy.h): the SQLite library on a SQLite
//    side, the least ODBC on the PostgreSQL side, with the same commit interval and settings,
//  - from PostgreSQL also as libpq's COPY TO into the file (bench/libpq_copy_to.h).
//   bench_pipeline fill <lite|pg> <rows>   builds the state's KOREL_ENROLMENT with that many rows
//   bench_pipeline speed <lite|pg|pgodbc>... prints rows/s of the two and their ratio (best of
//                                          T4RX_BENCH_ROUNDS rounds, default 3), one table line each,
//                                          then the exports from PostgreSQL against libpq's COPY TO
//   bench_pipeline memory <lite|pg|pgodbc> [import]  the export through the engine only (or the
//                                          import of what the last export wrote), with its peak memory
//   bench_pipeline latency <rows> <ms,...> [paths]   (bench/run.sh latency sets it up)
//                                          PostgreSQL reached through a delay proxy (bench/delay_proxy.h)
//                                          listening on T4RX_PROXY_PORT in front of T4RX_PG_PORT, each
//                                          direction delayed by each of the given milliseconds in turn:
//                                          rows/s and round trips per 100 rows of each path (export: server
//                                          to file; block, generic: file to server by the writer's block
//                                          path and by its way for servers of no known dialect, each
//                                          through libpq and, with _odbc, through the driver; copyto:
//                                          libpq's COPY TO into the file; least: the least ODBC copy, file
//                                          to server), a comma list, default all
//   bench_pipeline upsert <rows> <ms,...>  through the same proxy, the engine's copy from the file into
//                                          PostgreSQL (through libpq, and through the driver) against
//                                          libpq's prepared upsert of the same rows (bench/libpq_upsert.h):
//                                          rows/s, the server's CPU seconds and round trips per 100 rows of
//                                          each, and their ratio
// The data sources come from ODBCINI (bench/run.sh writes one); the PostgreSQL login from
// T4RX_PG_USER and T4RX_PG_PASSWORD.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/delay_proxy.h"
#include "bench/library_copy.h"
#include "bench/libpq_copy_to.h"
#include "bench/libpq_upsert.h"
#include "runtime/db/sql_text.h"
#include "runtime/dialects/dialect.h"
#include "runtime/pipeline/engine.h"
#include "runtime/pipeline/writer.h"
#include "runtime/data/transaction.h"

namespace {

constexpr const char* kYear = "2009-10";
constexpr int kCommit = 100;

struct Col {
    std::string name;
    bool text;
    int size;
};

// korel_enrolment: school and year, sections of classes 1 to 8, then boys and girls of classes 1 to
// 8 for each group, then the check bit.
std::vector<Col> layout() {
    std::vector<Col> cols = {{"schcd", true, 11}, {"ac_year", true, 7}};
    for (int c = 1; c <= 8; ++c) cols.push_back({"c" + std::to_string(c) + "_sec", false, 2});
    for (const char* g : {"g", "c", "t", "o", "oth1", "oth2", "oth3"})
        for (int c = 1; c <= 8; ++c)
            for (const char* s : {"b", "g"}) cols.push_back({"c" + std::to_string(c) + "_" + g + s, false, 4});
    cols.push_back({"checkbit", false, 1});
    return cols;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string env(const char* k) {
    const char* v = std::getenv(k);
    return v ? v : "";
}

bench::DelayProxy* proxy = nullptr; // the latency run's proxy in front of the PostgreSQL server

// The PostgreSQL state, through libpq ("pg") or through its ODBC driver ("pgodbc").
bool isServer(const std::string& which) { return which == "pg" || which == "pgodbc"; }

// libpq's connection string of the PostgreSQL state, through the proxy when one runs.
std::string conninfo() {
    std::string port = proxy ? env("T4RX_PROXY_PORT") : env("T4RX_PG_PORT");
    return "host=127.0.0.1 port=" + port + " dbname=postgres user='" + env("T4RX_PG_USER") + "' password='" +
           env("T4RX_PG_PASSWORD") + "'";
}

// which: "lite", "pg" or "pgodbc" (the state), "inter" (the intermediate database).
bool connect(rt::Transaction& t, const std::string& which) {
    if (isServer(which)) {
        rt::ConnectionLimits limits = rt::connectionLimits();
        limits.postgres = which == "pg" ? rt::PostgresReach::Libpq : rt::PostgresReach::Odbc;
        rt::setConnectionLimits(limits);
        t.DBMS = rt::kOracleDbms;
        t.ServerName = "STATE_PG";
        t.LogID = t.UserID = env("T4RX_PG_USER");
        t.LogPass = env("T4RX_PG_PASSWORD");
    } else {
        t.DBMS = rt::kOdbcDbms;
        t.DBParm = "Connectstring='DSN=" + std::string(which == "lite" ? "STATE_LITE" : "T4RXport") + "'";
    }
    t.connect();
    if (t.SQLCode != 0) std::fprintf(stderr, "connect %s: %s\n", which.c_str(), t.SQLErrText.c_str());
    return t.SQLCode == 0;
}

bool run(rt::Transaction& t, const std::string& sql) {
    t.executeImmediate(sql);
    if (t.SQLCode != 0) {
        std::fprintf(stderr, "%s\n%s\n", sql.substr(0, 200).c_str(), t.SQLErrText.c_str());
        return false;
    }
    t.commit();
    return true;
}

std::string createTable(const std::string& name, bool stateSide) {
    std::string sql = "CREATE TABLE " + name + " (";
    for (const Col& c : layout())
        sql += (stateSide ? upper(c.name) : c.name) +
               (c.text ? (stateSide ? " CHAR(" : " varchar(") : (stateSide ? " NUMERIC(" : " numeric(")) +
               std::to_string(c.size) + (c.text ? ")" : ",0)") + (c.name == "schcd" || c.name == "ac_year" ? " NOT NULL" : "") +
               ", ";
    return sql + "PRIMARY KEY (" + (stateSide ? "SCHCD, AC_YEAR" : "schcd, ac_year") + "))";
}

bool fill(const std::string& which, long rows) {
    rt::Transaction t;
    std::string error;
    if (which == "lite" && bench::fileOf("STATE_LITE", error).empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (!connect(t, which)) return false;
    const bool pg = isServer(which);
    run(t, "DROP TABLE IF EXISTS KOREL_ENROLMENT");
    if (!run(t, createTable("KOREL_ENROLMENT", true))) return false;
    std::string values;
    int k = 0;
    for (const Col& c : layout()) {
        ++k;
        if (c.name == "schcd")
            values += pg ? "'28' || lpad(i::text, 9, '0')" : "printf('28%09d', i)";
        else if (c.name == "ac_year")
            values += std::string("'") + kYear + "'";
        else
            values += "(i + " + std::to_string(k) + ") % " + (c.size == 1 ? "2" : c.size == 2 ? "100" : "1000");
        values += ", ";
    }
    values.resize(values.size() - 2);
    std::string n = std::to_string(rows);
    std::string sql = pg ? "INSERT INTO KOREL_ENROLMENT SELECT " + values + " FROM generate_series(1, " + n + ") i"
                                    : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                                          ") INSERT INTO KOREL_ENROLMENT SELECT " + values + " FROM n";
    return run(t, sql);
}

// The copy of korel_enrolment from the state into the intermediate database (export), or from the
// intermediate database into the state's KOREL_ENROLMENT_IN (import).
rt::pipe::Definition definition(bool exporting) {
    rt::pipe::Definition d;
    d.name = exporting ? "p_zup_enrolment_data_todb_m_2k6" : "p_zup_enrolment_data_fromdb_m_2k6";
    d.sourceConnect = exporting ? "Oracle86" : "T4rxport";
    d.destinationConnect = exporting ? "T4rxport" : "Oracle86";
    d.retrieval.table = "korel_enrolment";
    d.sourceTable = exporting ? "KOREL_ENROLMENT" : "korel_enrolment";
    d.keyname = d.destinationTable = exporting ? "korel_enrolment" : "KOREL_ENROLMENT_IN";
    d.commit = d.errors = kCommit;
    for (const Col& c : layout()) {
        bool key = c.name == "schcd" || c.name == "ac_year";
        std::string size = std::to_string(c.size);
        rt::pipe::Column state{c.text ? "char" : "decimal", upper(c.name),
                               c.text ? "CHAR(" + size + ")" : "NUMBER(" + size + ",0)", key, !key, {}, {}};
        rt::pipe::Column file{c.text ? "varchar" : "decimal", c.name,
                              c.text ? "varchar(" + size + ")" : "numeric(" + size + ",0)", key, !key, {}, {}};
        (exporting ? file : state).initialValue = key ? std::optional<std::string>("spaces") : std::nullopt;
        d.source.push_back(exporting ? state : file);
        d.destination.push_back(exporting ? file : state);
        d.retrieval.columns.push_back("korel_enrolment." + c.name);
    }
    std::string t = exporting ? "\"KOREL_ENROLMENT\"." : "\"korel_enrolment\".";
    d.retrieval.where = {{t + "\"AC_YEAR\"", "=", ":TYear", nullptr, "and"},
                         {"SUBSTR(" + t + "\"SCHCD\",1,4)", "like", "Nvl( :TDistCd, '%' )", nullptr, ""}};
    d.arguments = {{"TYear", "String"}, {"TDistCd", "String"}};
    d.retrieval.args = {{"TYear", "string"}, {"TDistCd", "string"}};
    return d;
}

// The destination table of a copy, made anew.
bool freshDestination(rt::Transaction& dst, bool exporting) {
    std::string name = exporting ? "korel_enrolment" : "KOREL_ENROLMENT_IN";
    run(dst, "DROP TABLE IF EXISTS " + name);
    return run(dst, createTable(name, !exporting));
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One copy's rows per second, or -1 on failure.
struct Copy {
    const std::string& state; // "lite", "pg" or "pgodbc"
    bool exporting;
    long rows = 0;
    long trips = 0; // round trips the copy made through the proxy
    double serverCpu = -1; // CPU seconds of the PostgreSQL destination's server process, when known

    const char* source() const { return exporting ? state.c_str() : "inter"; }
    const char* destination() const { return exporting ? "inter" : state.c_str(); }

    // Through the engine; each copy opens and closes its own connections, so no other connection
    // holds a file in another journal mode while it runs.
    // generic: the destination written as a server of no known dialect (a site's Oracle server).
    double engine(bool generic = false) {
        rt::Transaction src, dst;
        if (!connect(src, source()) || !connect(dst, destination()) || !freshDestination(dst, exporting))
            return -1;
        const rt::AnotherServersWrites merge(dst.dialect());
        if (generic) dst.useDialect(merge);
        long backend = 0;
        if (isServer(destination())) {
            std::vector<rt::Value> pid;
            dst.selectInto("SELECT pg_backend_pid()", {}, pid);
            backend = dst.SQLCode == 0 && !pid.empty() ? std::atol(pid[0].text().c_str()) : 0;
        }
        rt::pipe::Pipeline p;
        rt::pipe::ErrorRows errors;
        if (proxy) proxy->resetRoundTrips();
        double cpu0 = backend ? bench::processCpuSeconds(backend) : -1;
        auto t0 = std::chrono::steady_clock::now();
        int code = p.run(definition(exporting), src, dst, errors, {rt::Value(kYear), rt::Value()});
        double s = seconds(t0);
        if (proxy) trips = proxy->roundTrips();
        serverCpu = backend ? bench::processCpuSeconds(backend) - cpu0 : -1;
        rows = p.RowsWritten;
        if (code != rt::pipe::kOk || p.RowsInError != 0) {
            std::fprintf(stderr, "engine: %d %s\n", code, p.lastError.c_str());
            return -1;
        }
        return rows / s;
    }

    // The least copy: the SQLite library on a SQLite side, ODBC on the PostgreSQL side.
    double limit() {
        {
            rt::Transaction dst;
            if (!connect(dst, destination()) || !freshDestination(dst, exporting)) return -1;
        }
        bench::OdbcLink pg; // the PostgreSQL side, when there is one
        std::string error;
        auto side = [&](const std::string& which, bench::Endpoint& e) {
            if (isServer(which)) {
                if (!pg.open("STATE_PG", env("T4RX_PG_USER"), env("T4RX_PG_PASSWORD"), error)) return false;
                e.odbc = pg.get();
                return true;
            }
            std::string file = bench::fileOf(which == "inter" ? "T4RXport" : "STATE_LITE", error);
            e.lite = file.empty() ? nullptr : bench::openFile(file, error);
            return e.lite != nullptr;
        };
        bench::Endpoint from, to;
        if (!side(source(), from) || !side(destination(), to)) {
            std::fprintf(stderr, "limit: %s\n", error.c_str());
            return -1;
        }
        std::vector<bench::CopyColumn> cols;
        std::string names, marks, sets, qnames;
        const rt::Dialect& dt = to.lite ? rt::sqliteDialect() : pg.dialect();
        for (const Col& c : layout()) {
            if (c.text) cols.push_back({SQL_C_CHAR, SQL_VARCHAR, c.size * 4 + 1, static_cast<SQLULEN>(c.size)});
            else cols.push_back({SQL_C_SBIGINT, SQL_BIGINT, sizeof(long long), 19});
            std::string q = dt.quoteIdentifier(c.name);
            names += (names.empty() ? "" : ", ") + c.name;
            qnames += (qnames.empty() ? "" : ", ") + q;
            marks += marks.empty() ? "?" : ", ?";
            if (c.name != "schcd" && c.name != "ac_year") sets += (sets.empty() ? "" : ", ") + q + " = excluded." + q;
        }
        std::string table = dt.quoteIdentifier(exporting ? "korel_enrolment" : "KOREL_ENROLMENT_IN");
        std::string select = "SELECT " + names + " FROM korel_enrolment WHERE ac_year = '" + kYear +
                             "' AND SUBSTR(schcd, 1, 4) LIKE '%'";
        std::string head = "INSERT INTO " + table + " (" + qnames + ") VALUES ";
        std::string tail = " ON CONFLICT (" + dt.quoteIdentifier("schcd") + ", " +
                           dt.quoteIdentifier("ac_year") + ") DO UPDATE SET " + sets;
        auto insertFor = [&](size_t n) {
            std::string sql = head;
            for (size_t i = 0; i < n; ++i) sql += (i ? ", (" : "(") + marks + ")";
            return sql + tail;
        };
        if (proxy) proxy->resetRoundTrips();
        auto t0 = std::chrono::steady_clock::now();
        bench::CopyResult r = bench::libraryCopy(from, to, select, insertFor, cols, kCommit, kCommit);
        double s = seconds(t0);
        if (proxy) trips = proxy->roundTrips();
        if (from.lite) bench::closeFile(from.lite);
        if (to.lite) bench::closeFile(to.lite);
        rows = r.rows;
        if (!r.ok) {
            std::fprintf(stderr, "limit: %s\n", r.error.c_str());
            return -1;
        }
        return rows / s;
    }
};

// The columns as the least copies bind them, and the select of the state's rows of the year.
std::vector<bench::CopyColumn> copyColumns() {
    std::vector<bench::CopyColumn> cols;
    for (const Col& c : layout()) {
        if (c.text) cols.push_back({SQL_C_CHAR, SQL_VARCHAR, c.size * 4 + 1, static_cast<SQLULEN>(c.size)});
        else cols.push_back({SQL_C_SBIGINT, SQL_BIGINT, sizeof(long long), 19});
    }
    return cols;
}
std::string selectOfYear() {
    std::string names;
    for (const Col& c : layout()) names += (names.empty() ? "" : ", ") + c.name;
    return "SELECT " + names + " FROM korel_enrolment WHERE ac_year = '" + kYear + "' AND SUBSTR(schcd, 1, 4) LIKE '%'";
}

// The destination made anew (the file's table for an export, the state's for an import), and the
// intermediate file opened by the SQLite library; nullptr (said on standard error) on failure.
sqlite3* freshCopy(bool exporting, const char* what) {
    {
        rt::Transaction dst;
        if (!connect(dst, exporting ? "inter" : "pg") || !freshDestination(dst, exporting)) return nullptr;
    }
    std::string error, file = bench::fileOf("T4RXport", error);
    sqlite3* lite = file.empty() ? nullptr : bench::openFile(file, error);
    if (!lite) std::fprintf(stderr, "%s: %s\n", what, error.c_str());
    return lite;
}

// The state's rows of the year from PostgreSQL into the file's korel_enrolment through libpq's COPY
// TO, the least copy from the server.
double libpqCopyToReference(Copy& c) {
    sqlite3* lite = freshCopy(true, "copy to");
    if (!lite) return -1;
    std::string names, marks;
    for (const Col& col : layout()) {
        names += (names.empty() ? "" : ", ") + col.name;
        marks += marks.empty() ? "?" : ", ?";
    }
    // Connected before the clock starts, as the engine's connections are.
    std::unique_ptr<PGconn, void (*)(PGconn*)> pg(PQconnectdb(conninfo().c_str()), PQfinish);
    if (PQstatus(pg.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "copy to: %s\n", PQerrorMessage(pg.get()));
        bench::closeFile(lite);
        return -1;
    }
    if (proxy) proxy->resetRoundTrips();
    auto t0 = std::chrono::steady_clock::now();
    const std::string insert = "INSERT INTO korel_enrolment (" + names + ") VALUES (" + marks + ")";
    bench::CopyResult r = bench::libpqCopyTo(pg.get(), selectOfYear(), copyColumns(), lite, insert, kCommit);
    double s = seconds(t0);
    if (proxy) c.trips = proxy->roundTrips();
    bench::closeFile(lite);
    c.rows = r.rows;
    if (!r.ok) {
        std::fprintf(stderr, "copy to: %s\n", r.error.c_str());
        return -1;
    }
    return r.rows / s;
}

// How libpq itself writes the file's rows into the state's KOREL_ENROLMENT_IN.
enum class Libpq {
    Upsert,       // a prepared 100-row upsert a block (bench/libpq_upsert.h)
    CopyInterval, // a COPY FROM STDIN of each 100 rows, each committed by itself
    OneCopy,      // one COPY of all the rows
};

// The same rows from the file into the state's KOREL_ENROLMENT_IN, written by libpq as `how` says.
double libpqReference(Copy& c, Libpq how = Libpq::Upsert) {
    sqlite3* lite = freshCopy(false, "upsert");
    if (!lite) return -1;
    bench::UpsertInto to;
    to.conninfo = conninfo();
    to.table = rt::postgresDialect().quoteIdentifier("KOREL_ENROLMENT_IN");
    std::string names;
    for (const Col& col : layout()) {
        to.columns.push_back(rt::postgresDialect().quoteIdentifier(col.name));
        if (col.name == "schcd" || col.name == "ac_year") to.keys.push_back(to.columns.back());
        names += (names.empty() ? "" : ", ") + col.name;
    }
    std::string select = "SELECT " + names + " FROM korel_enrolment WHERE ac_year = '" + kYear +
                         "' AND SUBSTR(schcd, 1, 4) LIKE '%'";
    if (proxy) proxy->resetRoundTrips();
    auto t0 = std::chrono::steady_clock::now();
    bench::UpsertResult r = how == Libpq::Upsert ? bench::libpqUpsert(lite, select, to, kCommit)
                                                 : bench::libpqCopyIn(lite, select, to, how == Libpq::OneCopy ? 0 : kCommit);
    double s = seconds(t0);
    if (proxy) c.trips = proxy->roundTrips();
    bench::closeFile(lite);
    c.rows = r.rows;
    c.serverCpu = r.serverCpu;
    if (!r.ok) {
        std::fprintf(stderr, "libpq: %s\n", r.error.c_str());
        return -1;
    }
    return r.rows / s;
}

const char* stateName(const std::string& which) {
    return which == "pg" ? "PostgreSQL, libpq" : which == "pgodbc" ? "PostgreSQL, ODBC" : "SQLite";
}

int speed(const std::vector<std::string>& sources) {
    int rounds = std::max(1, std::atoi(env("T4RX_BENCH_ROUNDS").empty() ? "3" : env("T4RX_BENCH_ROUNDS").c_str()));
    std::printf("| copy | state | rows | engine | least copy (limit) | engine / limit | libpq COPY TO into the file | "
                "engine time / COPY TO time |\n|---|---|---|---|---|---|---|---|\n");
    for (const std::string& which : sources) {
        for (bool exporting : {true, false}) {
            // The best of a few rounds, the copies taking turns: the machine is shared.
            Copy c{which, exporting};
            const bool copyTo = exporting && isServer(which);
            double engine = 0, least = 0, copy = 0, r;
            for (int round = 0; round < rounds; ++round) {
                if ((r = c.engine()) < 0) return 1;
                engine = std::max(engine, r);
                if ((r = c.limit()) < 0) return 1;
                least = std::max(least, r);
                if (copyTo && (r = libpqCopyToReference(c)) < 0) return 1;
                copy = std::max(copy, r);
            }
            std::printf("| %s | %s | %ld | %.0f | %.0f | %.2f |", exporting ? "state to file" : "file to state",
                        stateName(which), c.rows, engine, least, engine / least);
            if (copyTo) std::printf(" %.0f | %.2f |\n", copy, copy / engine);
            else std::printf(" - | - |\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

// exporting: the state into the file, else the file (as the last export left it) into the state.
int memory(const std::string& which, bool exporting) {
    long before = bench::peakMemoryKb();
    Copy c{which, exporting};
    double e = c.engine();
    if (e < 0) return 1;
    std::printf("%-6s %s rows %ld  engine %8.0f rows/s  peak memory (VmHWM) %ld kB (%ld kB before the copy)\n",
                which.c_str(), exporting ? "export" : "import", c.rows, e, bench::peakMemoryKb(), before);
    return 0;
}

// The proxy in front of the PostgreSQL server, and the state's rows in it and in the file that the
// imports read.
bool throughProxy(bench::DelayProxy& p, long rows) {
    std::string error;
    if (!p.start(std::atoi(env("T4RX_PROXY_PORT").c_str()), std::atoi(env("T4RX_PG_PORT").c_str()), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    proxy = &p;
    std::string pg = "pg";
    return fill("pg", rows) && Copy{pg, true}.engine() >= 0;
}

int roundsOr(const char* fallback) {
    return std::max(1, std::atoi(env("T4RX_BENCH_ROUNDS").empty() ? fallback : env("T4RX_BENCH_ROUNDS").c_str()));
}

// Through the proxy: the delays in turn, each path's rows/s and round trips per 100 rows.
int latency(long rows, const std::string& delays, const std::string& paths) {
    bench::DelayProxy p;
    if (!throughProxy(p, rows)) return 1;
    int rounds = roundsOr("1");
    auto wanted = [&](const std::string& path) {
        return ("," + paths + ",").find("," + path + ",") != std::string::npos;
    };
    struct Path {
        const char* name;
        const char* title;
    } const all[] = {
        {"export", "server to file, libpq"},
        {"export_odbc", "server to file, ODBC"},
        {"copyto", "libpq COPY TO into the file"},
        {"block", "file to server, block path, libpq"},
        {"block_odbc", "file to server, block path, ODBC"},
        {"generic", "file to server, generic path, libpq"},
        {"generic_odbc", "file to server, generic path, ODBC"},
        {"least", "least ODBC copy, file to server"},
    };
    std::printf("%ld rows of korel_enrolment (123 columns), a commit every %d rows; rows/s (round trips per 100 rows)\n",
                rows, kCommit);
    std::string head = "| one-way delay |", rule = "|---|";
    for (const Path& path : all)
        if (wanted(path.name)) head += std::string(" ") + path.title + " |", rule += "---|";
    std::printf("%s\n%s\n", head.c_str(), rule.c_str());
    std::string list = delays + ",";
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
        int ms = std::atoi(list.substr(at, comma - at).c_str());
        p.setDelayMs(ms);
        std::printf("| %d ms |", ms);
        for (const Path& path : all) {
            const std::string name = path.name;
            if (!wanted(name)) continue;
            std::string state = name.ends_with("_odbc") ? "pgodbc" : "pg";
            Copy c{state, name.rfind("export", 0) == 0 || name == "copyto"};
            double best = 0, r = 0;
            long trips = 0;
            for (int round = 0; round < rounds; ++round) {
                r = name == "least"    ? c.limit()
                    : name == "copyto" ? libpqCopyToReference(c)
                                       : c.engine(name.rfind("generic", 0) == 0);
                if (r < 0) return 1;
                if (r > best) best = r, trips = c.trips;
            }
            std::printf(" %.0f (%.1f) |", best, c.rows ? 100.0 * trips / c.rows : 0.0);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    proxy = nullptr;
    return 0;
}

// Through the proxy, the delays in turn: the engine's copy from the file into PostgreSQL (through
// libpq, through the driver) and libpq's own writes of the same rows (its prepared upsert, a COPY
// per commit interval, one COPY), the best of a few rounds each, taking turns.
int upsert(long rows, const std::string& delays) {
    bench::DelayProxy p;
    if (!throughProxy(p, rows)) return 1;
    struct Side {
        const char* title;
        const char* state; // the engine's reach; nullptr: libpq's own write
        Libpq how;
    } const sides[] = {
        {"engine, libpq", "pg", Libpq::Upsert},
        {"engine, ODBC", "pgodbc", Libpq::Upsert},
        {"libpq prepared upsert", nullptr, Libpq::Upsert},
        {"libpq COPY per commit interval", nullptr, Libpq::CopyInterval},
        {"libpq one COPY", nullptr, Libpq::OneCopy},
    };
    constexpr size_t kSides = sizeof sides / sizeof sides[0];
    int rounds = roundsOr("3");
    std::printf("%ld rows of korel_enrolment (123 columns) from the file into PostgreSQL, a commit every %d rows\n",
                rows, kCommit);
    std::printf("| one-way delay | write | rows/s | server CPU s | round trips / 100 rows | "
                "engine (libpq) time / its time |\n|---|---|---|---|---|---|\n");
    std::string list = delays + ",";
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
        int ms = std::atoi(list.substr(at, comma - at).c_str());
        p.setDelayMs(ms);
        struct Best {
            double rate = 0, cpu = 0, trips = 0; // rows/s, server CPU seconds, round trips per 100 rows
        } best[kSides];
        for (int round = 0; round < rounds; ++round) {
            for (size_t side = 0; side < kSides; ++side) {
                const std::string state = sides[side].state ? sides[side].state : "pg";
                Copy c{state, false};
                double r = sides[side].state ? c.engine() : libpqReference(c, sides[side].how);
                if (r < 0) return 1;
                if (r > best[side].rate) best[side] = {r, c.serverCpu, c.rows ? 100.0 * c.trips / c.rows : 0.0};
            }
        }
        for (size_t side = 0; side < kSides; ++side)
            std::printf("| %d ms | %s | %.0f | %.2f | %.1f | %.2f |\n", ms, sides[side].title, best[side].rate,
                        best[side].cpu, best[side].trips, best[side].rate / best[0].rate);
        std::fflush(stdout);
    }
    proxy = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    std::string error;
    if ((a.size() == 3 || a.size() == 4) && a[0] == "latency") {
        if (bench::fileOf("T4RXport", error).empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return latency(std::atol(a[1].c_str()), a[2],
                       a.size() == 4 ? a[3] : "export,export_odbc,copyto,block,block_odbc,generic,generic_odbc,least");
    }
    if (a.size() == 3 && a[0] == "upsert") {
        if (bench::fileOf("T4RXport", error).empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return upsert(std::atol(a[1].c_str()), a[2]);
    }
    if (a.size() == 3 && a[0] == "fill") return fill(a[1], std::atol(a[2].c_str())) ? 0 : 1;
    if (a.size() >= 2 && a[0] != "fill" && bench::fileOf("T4RXport", error).empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (a.size() >= 2 && a[0] == "speed") return speed({a.begin() + 1, a.end()});
    if ((a.size() == 2 || (a.size() == 3 && a[2] == "import")) && a[0] == "memory") return memory(a[1], a.size() == 2);
    std::fprintf(stderr, "usage: bench_pipeline fill <lite|pg> <rows> | speed <lite|pg|pgodbc>... | "
                         "memory <lite|pg|pgodbc> [import] | "
                         "latency <rows> <ms,...> [paths] | upsert <rows> <ms,...>\n");
    return 2;
}
