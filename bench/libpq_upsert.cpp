/*
 * Moves the rows of a SQLite select into a PostgreSQL table in blocks, either as prepared
 * multi-row upserts or as COPY streams. Both ways step the select, gather a block in client memory
 * and pass it to a local send, which adds to the row count or stores the error and returns false
 * to end the copy. Blocks sent before a failure stay committed. The server's CPU time is the
 * difference of two readings of its backend process around the loop, so it means something only
 * where the server runs on this machine.
 */
#include "libpq_upsert.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace bench {
namespace {

// PQfinish is due even for a connection that failed; the error text is copied into the result
// before this destructor runs.
struct Conn {
    PGconn* c = nullptr;
    ~Conn() {
        if (c) PQfinish(c);
    }
};

// A null result has the status PGRES_FATAL_ERROR in libpq, so ok() is false for it too.
// PGRES_COPY_IN does not count as ok, which is why the COPY path tests for that status itself.
struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() {
        if (r) PQclear(r);
    }
    bool ok() const {
        ExecStatusType s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

std::string join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : std::string()) + items[i];
    return out;
}

// Numbers the placeholders row by row, in the order libpqUpsert fills params: 2 columns and 2 rows
// give ($1, $2), ($3, $4).
std::string insertFor(const UpsertInto& to, size_t rows) {
    std::string sql = "INSERT INTO " + to.table + " (" + join(to.columns, ", ") + ") VALUES ";
    size_t n = 0;
    for (size_t r = 0; r < rows; ++r) {
        sql += r ? ", (" : "(";
        for (size_t c = 0; c < to.columns.size(); ++c) sql += (c ? ", $" : "$") + std::to_string(++n);
        sql += ")";
    }
    // Key columns are left out of the update: columns id and name with key id give SET name =
    // excluded.name. Where all columns are keys nothing is left to set, hence NOTHING. With an
    // update, a block must not hold one key twice, as PostgreSQL refuses to change a row twice in
    // one statement.
    std::vector<std::string> sets;
    for (const std::string& c : to.columns)
        if (std::find(to.keys.begin(), to.keys.end(), c) == to.keys.end()) sets.push_back(c + " = excluded." + c);
    return sql + " ON CONFLICT (" + join(to.keys, ", ") + ") DO " +
           (sets.empty() ? std::string("NOTHING") : "UPDATE SET " + join(sets, ", "));
}

} // namespace

double processCpuSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The command name, in parentheses, may hold blanks: the fields are counted after its end.
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping the parenthesis and the blank after it makes the first word read field 3.
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> f; ++k) { // field 3 is the state; 14 utime, 15 stime
        if (k == 14) utime = std::stod(f);
        if (k == 15) stime = std::stod(f);
    }
    // The fields count clock ticks: 250 ticks at 100 a second are 2.5 seconds.
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

UpsertResult libpqUpsert(sqlite3* file, const std::string& selectSql, const UpsertInto& to, size_t block) {
    UpsertResult out;
    Conn pg;
    pg.c = PQconnectdb(to.conninfo.c_str());
    if (PQstatus(pg.c) != CONNECTION_OK) {
        out.error = PQerrorMessage(pg.c);
        return out;
    }
    long pid = PQbackendPID(pg.c);
    sqlite3_stmt* sel = nullptr;
    if (sqlite3_prepare_v2(file, selectSql.c_str(), -1, &sel, nullptr) != SQLITE_OK) {
        out.error = sqlite3_errmsg(file);
        return out;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> keep(sel, sqlite3_finalize);
    const size_t cols = to.columns.size();
    // Sized once for a full block, so block must be at least 1. PostgreSQL takes at most 65535
    // parameters a statement, which with 10 columns limits block to 6553.
    std::vector<std::string> values(block * cols);
    std::vector<const char*> params(block * cols);
    std::vector<int> lengths(block * cols);
    std::map<size_t, std::string> prepared; // statement name by rows
    // Prepares one statement per distinct row count and reuses it: 250 rows in blocks of 100 run
    // upsert100 twice and upsert50 once.
    auto send = [&](size_t rows) {
        std::string& name = prepared[rows];
        if (name.empty()) {
            name = "upsert" + std::to_string(rows);
            Result p(PQprepare(pg.c, name.c_str(), insertFor(to, rows).c_str(), 0, nullptr));
            if (!p.ok()) {
                out.error = PQresultErrorMessage(p.r);
                return false;
            }
        }
        Result r(PQexecPrepared(pg.c, name.c_str(), static_cast<int>(rows * cols), params.data(), lengths.data(), nullptr, 0));
        if (!r.ok()) {
            out.error = PQresultErrorMessage(r.r);
            return false;
        }
        out.rows += static_cast<long>(rows);
        return true;
    };
    // Read after connecting, so the session's start is not counted, while preparing the inserts
    // is. If neither reading can be had, both are -1 and the difference is 0.
    double cpu0 = processCpuSeconds(pid);
    size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
        for (size_t c = 0; c < cols; ++c) {
            size_t at = rows * cols + c;
            // The text is asked for before its length, since this call may convert the value and
            // the length must be that of the converted text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(sel, static_cast<int>(c)));
            int bytes = sqlite3_column_bytes(sel, static_cast<int>(c));
            if (text) values[at].assign(text, static_cast<size_t>(bytes));
            // Taken after the assign, which may move the string's buffer. A null pointer is how
            // libpq is told of SQL NULL.
            params[at] = text ? values[at].c_str() : nullptr;
            lengths[at] = bytes;
        }
        if (++rows == block) {
            if (!send(rows)) return out;
            rows = 0;
        }
    }
    if (rc != SQLITE_DONE) {
        out.error = sqlite3_errmsg(file);
        return out;
    }
    if (rows && !send(rows)) return out;
    out.serverCpu = processCpuSeconds(pid) - cpu0;
    out.ok = true;
    return out;
}

UpsertResult libpqCopyIn(sqlite3* file, const std::string& selectSql, const UpsertInto& to, size_t block) {
    Conn pg;
    pg.c = PQconnectdb(to.conninfo.c_str());
    if (PQstatus(pg.c) != CONNECTION_OK) {
        UpsertResult out;
        out.error = PQerrorMessage(pg.c);
        return out;
    }
    return libpqCopyIn(pg.c, file, selectSql, to, block);
}

UpsertResult libpqCopyIn(PGconn* pg, sqlite3* file, const std::string& selectSql, const UpsertInto& to,
                         size_t block) {
    UpsertResult out;
    long pid = PQbackendPID(pg);
    sqlite3_stmt* sel = nullptr;
    if (sqlite3_prepare_v2(file, selectSql.c_str(), -1, &sel, nullptr) != SQLITE_OK) {
        out.error = sqlite3_errmsg(file);
        return out;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> keep(sel, sqlite3_finalize);
    const std::string copy = "COPY " + to.table + " (" + join(to.columns, ", ") + ") FROM STDIN";
    const int cols = static_cast<int>(to.columns.size());
    std::string data;
    size_t rows = 0;
    // Sends the gathered text as one COPY, which without an open transaction commits by itself.
    // data must stay within an int's range of bytes.
    auto send = [&]() {
        Result begin(PQexec(pg, copy.c_str()));
        if (PQresultStatus(begin.r) != PGRES_COPY_IN) {
            out.error = PQresultErrorMessage(begin.r);
            return false;
        }
        if (PQputCopyData(pg, data.data(), static_cast<int>(data.size())) != 1 || PQputCopyEnd(pg, nullptr) != 1) {
            out.error = PQerrorMessage(pg);
            return false;
        }
        // This result tells whether the server took the rows. The loop below reads on until null,
        // which leaves the connection idle for the next COPY.
        Result end(PQgetResult(pg));
        if (!end.ok()) {
            out.error = PQresultErrorMessage(end.r);
            return false;
        }
        while (PGresult* more = PQgetResult(pg)) PQclear(more);
        out.rows += static_cast<long>(rows);
        data.clear();
        rows = 0;
        return true;
    };
    double cpu0 = processCpuSeconds(pid);
    int rc;
    while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            if (c) data += '\t';
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(sel, c));
            // NULL goes as a bare \N. A text that reads \N has its backslash doubled below, so the
            // two stay distinct.
            if (!text) {
                data += "\\N";
                continue;
            }
            for (const char* p = text; *p; ++p) {
                switch (*p) {
                case '\\': data += "\\\\"; break;
                case '\t': data += "\\t"; break;
                case '\n': data += "\\n"; break;
                case '\r': data += "\\r"; break;
                default: data += *p;
                }
            }
        }
        data += '\n';
        // With block 0 this never matches, as rows is at least 1 here, and the send after the loop
        // takes all the rows.
        if (++rows == block && !send()) return out;
    }
    if (rc != SQLITE_DONE) {
        out.error = sqlite3_errmsg(file);
        return out;
    }
    if (rows && !send()) return out;
    out.serverCpu = processCpuSeconds(pid) - cpu0;
    out.ok = true;
    return out;
}

} // namespace bench
