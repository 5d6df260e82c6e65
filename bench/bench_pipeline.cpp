// Benchmark of the pipeline engine: copies one year of the 123-column enrolment table from the state
// (the SQLite data source STATE_LITE or the PostgreSQL data source STATE_PG) into the intermediate
// database (T4RXport), through the engine and through the minimal copy, over the same data sources.
//   bench_pipeline fill <lite|pg> <rows>   builds the state's KOREL_ENROLMENT with that many rows
//   bench_pipeline speed <lite|pg>...      copies through both, prints rows/s and the ratio (best of
//                                          T4RX_BENCH_ROUNDS rounds, default 3)
//   bench_pipeline memory <lite|pg>        copies through the engine only, prints its peak memory
// The data sources come from ODBCINI (bench/run.sh writes one); the PostgreSQL login from
// T4RX_PG_USER and T4RX_PG_PASSWORD.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/minimal_copy.h"
#include "runtime/dialect.h"
#include "runtime/pipeline/engine.h"
#include "runtime/transaction.h"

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

bool connect(rt::Transaction& t, const std::string& which) {
    if (which == "pg") {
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
    if (!connect(t, which)) return false;
    run(t, "DROP TABLE IF EXISTS KOREL_ENROLMENT");
    if (!run(t, createTable("KOREL_ENROLMENT", true))) return false;
    std::string values;
    int k = 0;
    for (const Col& c : layout()) {
        ++k;
        if (c.name == "schcd")
            values += which == "pg" ? "'28' || lpad(i::text, 9, '0')" : "printf('28%09d', i)";
        else if (c.name == "ac_year")
            values += std::string("'") + kYear + "'";
        else
            values += "(i + " + std::to_string(k) + ") % " + (c.size == 1 ? "2" : c.size == 2 ? "100" : "1000");
        values += ", ";
    }
    values.resize(values.size() - 2);
    std::string n = std::to_string(rows);
    std::string sql = which == "pg" ? "INSERT INTO KOREL_ENROLMENT SELECT " + values + " FROM generate_series(1, " + n + ") i"
                                    : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                                          ") INSERT INTO KOREL_ENROLMENT SELECT " + values + " FROM n";
    return run(t, sql);
}

rt::pipe::Definition definition() {
    rt::pipe::Definition d;
    d.name = "p_zup_enrolment_data_todb_m_2k6";
    d.sourceConnect = "Oracle86";
    d.destinationConnect = "T4rxport";
    d.keyname = d.destinationTable = d.retrieval.table = "korel_enrolment";
    d.sourceTable = "KOREL_ENROLMENT";
    d.commit = d.errors = kCommit;
    for (const Col& c : layout()) {
        bool key = c.name == "schcd" || c.name == "ac_year";
        std::string size = std::to_string(c.size);
        d.source.push_back({c.text ? "char" : "decimal", upper(c.name),
                            c.text ? "CHAR(" + size + ")" : "NUMBER(" + size + ",0)", key, !key, {}, {}});
        rt::pipe::Column dst{c.text ? "varchar" : "decimal", c.name,
                             c.text ? "varchar(" + size + ")" : "numeric(" + size + ",0)", key, !key, {}, {}};
        if (key) dst.initialValue = "spaces";
        d.destination.push_back(dst);
        d.retrieval.columns.push_back("korel_enrolment." + c.name);
    }
    d.retrieval.where = {{"\"KOREL_ENROLMENT\".\"AC_YEAR\"", "=", ":TYear", nullptr, "and"},
                         {"SUBSTR(\"KOREL_ENROLMENT\".\"SCHCD\",1,4)", "like", "Nvl( :TDistCd, '%' )", nullptr, ""}};
    d.arguments = {{"TYear", "String"}, {"TDistCd", "String"}};
    d.retrieval.args = {{"TYear", "string"}, {"TDistCd", "string"}};
    return d;
}

bool freshDestination(rt::Transaction& dst) {
    run(dst, "DROP TABLE IF EXISTS korel_enrolment");
    return run(dst, createTable("korel_enrolment", false));
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Rows per second through the engine, or -1 on failure.
double engineCopy(rt::Transaction& src, rt::Transaction& dst, long& rows) {
    rt::pipe::Pipeline p;
    rt::pipe::ErrorRows errors;
    auto t0 = std::chrono::steady_clock::now();
    int code = p.run(definition(), src, dst, errors, {rt::Value(kYear), rt::Value()});
    double s = seconds(t0);
    rows = p.RowsWritten;
    if (code != rt::pipe::kOk || p.RowsInError != 0) {
        std::fprintf(stderr, "engine: %d %s\n", code, p.lastError.c_str());
        return -1;
    }
    return rows / s;
}

// Rows per second through the minimal copy (a parameter array per block, or one statement of many
// rows per block), or -1 on failure.
double minimal(rt::Transaction& src, rt::Transaction& dst, bool manyRows, long& rows) {
    std::vector<bench::CopyColumn> cols;
    std::string names, marks, sets, qnames;
    for (const Col& c : layout()) {
        bench::CopyColumn b;
        if (c.text) b = {SQL_C_CHAR, SQL_VARCHAR, c.size + 1, static_cast<SQLULEN>(c.size)};
        else b = {SQL_C_SBIGINT, SQL_BIGINT, sizeof(long long), 19};
        cols.push_back(b);
        std::string q = rt::quoteIdentifier(c.name, dst.target());
        names += (names.empty() ? "" : ", ") + c.name;
        qnames += (qnames.empty() ? "" : ", ") + q;
        marks += marks.empty() ? "?" : ", ?";
        if (c.name != "schcd" && c.name != "ac_year") sets += (sets.empty() ? "" : ", ") + q + " = excluded." + q;
    }
    std::string select = "SELECT " + names + " FROM korel_enrolment WHERE ac_year = '" + kYear +
                         "' AND SUBSTR(schcd, 1, 4) LIKE '%'";
    std::string head = "INSERT INTO \"korel_enrolment\" (" + qnames + ") VALUES ";
    std::string tail = " ON CONFLICT (\"schcd\", \"ac_year\") DO UPDATE SET " + sets;
    auto insertFor = [&](size_t n) {
        std::string sql = head;
        for (size_t i = 0; i < n; ++i) sql += (i ? ", (" : "(") + marks + ")";
        return sql + tail;
    };
    // Read as the engine reads: the SQLite driver streams only in autocommit mode.
    if (src.target() == rt::Target::SQLite)
        SQLSetConnectAttr(src.hdbc(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    auto t0 = std::chrono::steady_clock::now();
    bench::CopyResult r =
        manyRows ? bench::minimalCopyManyRows(src.hdbc(), dst.hdbc(), select, insertFor, cols, kCommit, kCommit)
                 : bench::minimalCopy(src.hdbc(), dst.hdbc(), select, insertFor(1), cols, kCommit, kCommit);
    double s = seconds(t0);
    rows = r.rows;
    if (!r.ok) {
        std::fprintf(stderr, "minimal copy: %s\n", r.error.c_str());
        return -1;
    }
    return rows / s;
}

int speed(const std::vector<std::string>& sources) {
    int rounds = std::max(1, std::atoi(env("T4RX_BENCH_ROUNDS").empty() ? "3" : env("T4RX_BENCH_ROUNDS").c_str()));
    for (const std::string& which : sources) {
        rt::Transaction src, dst;
        if (!connect(src, which) || !connect(dst, "inter")) return 1;
        // The best of a few rounds, the three copies taking turns: the machine is shared.
        long aRows = 0, mRows = 0, eRows = 0;
        double a = 0, m = 0, e = 0;
        for (int round = 0; round < rounds; ++round) {
            double ra, rm, re;
            if (!freshDestination(dst) || (ra = minimal(src, dst, false, aRows)) < 0) return 1;
            if (!freshDestination(dst) || (rm = minimal(src, dst, true, mRows)) < 0) return 1;
            if (!freshDestination(dst) || (re = engineCopy(src, dst, eRows)) < 0) return 1;
            a = std::max(a, ra);
            m = std::max(m, rm);
            e = std::max(e, re);
        }
        std::printf("%-4s rows %ld  minimal copy: parameter array %6.0f rows/s, %zu rows per statement %6.0f rows/s"
                    "  engine %6.0f rows/s  engine/minimal %.2f and %.2f\n",
                    which.c_str(), eRows, a, static_cast<size_t>(kCommit), m, e, e / a, e / m);
    }
    return 0;
}

int memory(const std::string& which) {
    rt::Transaction src, dst;
    if (!connect(src, which) || !connect(dst, "inter") || !freshDestination(dst)) return 1;
    long before = bench::peakMemoryKb(), rows = 0;
    double e = engineCopy(src, dst, rows);
    if (e < 0) return 1;
    std::printf("%-4s rows %ld  engine %8.0f rows/s  peak memory (VmHWM) %ld kB (%ld kB before the copy)\n",
                which.c_str(), rows, e, bench::peakMemoryKb(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "fill") return fill(a[1], std::atol(a[2].c_str())) ? 0 : 1;
    if (a.size() >= 2 && a[0] == "speed") return speed({a.begin() + 1, a.end()});
    if (a.size() == 2 && a[0] == "memory") return memory(a[1]);
    std::fprintf(stderr, "usage: bench_pipeline fill <lite|pg> <rows> | speed <lite|pg>... | memory <lite|pg>\n");
    return 2;
}
