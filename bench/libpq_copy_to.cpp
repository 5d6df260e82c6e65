/*
 * Streams a query's rows out of PostgreSQL with COPY and inserts them one by one into a SQLite
 * table through a single prepared statement. The file's transaction is open from before the COPY
 * starts until after its result is read, and is renewed at each commit interval. With a null file
 * the rows are only received and counted.
 */
#include "libpq_copy_to.h"

#include <cstdlib>
#include <memory>

#include "runtime/data/libpq_values.h"

namespace bench {
namespace {

bool exec(sqlite3* db, const char* sql, std::string& error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = std::string(sql) + ": " + sqlite3_errmsg(db);
    return false;
}

} // namespace

CopyResult libpqCopyTo(PGconn* pg, const std::string& selectSql, const std::vector<CopyColumn>& cols, sqlite3* file,
                       const std::string& insertSql, size_t commitEvery) {
    CopyResult r;
    sqlite3_stmt* ins = nullptr;
    if (file && (sqlite3_prepare_v2(file, insertSql.c_str(), -1, &ins, nullptr) != SQLITE_OK ||
                 !exec(file, "BEGIN", r.error))) {
        // Empty when the prepare failed; a failed BEGIN has already left its own message here.
        if (r.error.empty()) r.error = sqlite3_errmsg(file);
        sqlite3_finalize(ins);
        return r;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> keep(ins, sqlite3_finalize);
    PGresult* started = PQexec(pg, ("COPY (" + selectSql + ") TO STDOUT").c_str());
    bool ok = PQresultStatus(started) == PGRES_COPY_OUT;
    if (!ok) r.error = PQresultErrorMessage(started);
    PQclear(started);
    std::vector<rt::pgwire::Field> fields;
    size_t sinceCommit = 0;
    char* line = nullptr;
    // Zero makes the call wait for a whole row. Both the end of the data (-1) and an error (-2)
    // stop the loop; the results read afterwards tell them apart.
    for (int n; ok && (n = PQgetCopyData(pg, &line, 0)) > 0; line = nullptr) {
        ++r.rows;
        if (!file) {
            PQfreemem(line);
            continue;
        }
        size_t got = rt::pgwire::splitCopyLine(line, static_cast<size_t>(n), fields);
        for (size_t c = 0; c < cols.size() && c < got; ++c) {
            int k = static_cast<int>(c + 1);
            const rt::pgwire::Field& f = fields[c];
            // SQLite numbers parameters from 1, hence k.
            if (f.null) sqlite3_bind_null(ins, k);
            else if (cols[c].cType == SQL_C_SBIGINT) sqlite3_bind_int64(ins, k, std::strtoll(f.value, nullptr, 10));
            else sqlite3_bind_text(ins, k, f.value, static_cast<int>(f.size), SQLITE_STATIC);
        }
        if (sqlite3_step(ins) != SQLITE_DONE) {
            r.error = sqlite3_errmsg(file);
            ok = false;
        }
        sqlite3_reset(ins);
        PQfreemem(line);
        // With commitEvery 100 and 250 rows, this commits after rows 100 and 200; the last 50 wait
        // for the final COMMIT.
        if (ok && ++sinceCommit >= commitEvery) {
            ok = exec(file, "COMMIT", r.error) && exec(file, "BEGIN", r.error);
            sinceCommit = 0;
        }
    }
    for (PGresult* end; (end = PQgetResult(pg)) != nullptr; PQclear(end))
        if (ok && PQresultStatus(end) != PGRES_COMMAND_OK) {
            r.error = PQresultErrorMessage(end);
            ok = false;
        }
    // COMMIT comes first in the expression so that it runs even after a failure, keeping the rows
    // inserted since the last interval.
    if (file) ok = exec(file, "COMMIT", r.error) && ok;
    r.ok = ok;
    return r;
}

} // namespace bench
