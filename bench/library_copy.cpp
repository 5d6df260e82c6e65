/*
 * Copies a select's rows to a destination, where each side is either a SQLite file handled by its
 * own library or a server over ODBC. Two SQLite sides pass values straight from statement to
 * statement; otherwise read fills a block of column buffers and write sends it on in slices cut at
 * the commit limit. The lambdas share the block and the result, whose error text also tells the
 * end of the copy that a read failed. The file helpers go around this: a path is found or made,
 * opened in write-ahead mode, and closed after the copy has finalized its statements.
 */
#include "library_copy.h"

#include "runtime/data/data_source.h"
#include "runtime/db/odbc.h"
#include "runtime/dialects/dialect.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace bench {

// With server-side prepare the PostgreSQL driver has the server describe a statement: 4 bytes a
// parameter after 6 of header, in a reply the client library refuses past 30000 bytes. A multi-row
// INSERT takes no more parameters than that.
constexpr size_t kMostServerParameters = (30000 - 6) / 4;
namespace {


// Reads the diagnostics held by the handle, so it must run before the handle is freed or used for
// another call.
std::string odbcText(SQLSMALLINT type, SQLHANDLE h, const char* what) {
    return std::string(what) + ": " + rt::odbc::readDiag(type, h, SQL_ERROR, what).text();
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = std::string(sql) + ": " + sqlite3_errmsg(db);
    return false;
}

// Column buffers of one block of rows, as the ODBC side binds them.
struct Block {
    // One buffer per column, its values end to end at the column's width: row 3 of a column 21
    // bytes wide starts at byte 63.
    std::vector<std::vector<char>> data;
    // Per column and row, the value's length in bytes or SQL_NULL_DATA.
    std::vector<std::vector<SQLLEN>> ind;
    // Rows the last read filled; what lies beyond them is left from earlier blocks.
    size_t rows = 0;
};

// Both sides SQLite: each value goes from the read statement to the insert as the library holds it.
CopyResult liteToLite(sqlite3* src, sqlite3* dst, const std::string& selectSql, const std::string& insertSql,
                      size_t commitEvery) {
    CopyResult r;
    sqlite3_stmt *sel = nullptr, *ins = nullptr;
    if (sqlite3_prepare_v2(src, selectSql.c_str(), -1, &sel, nullptr) != SQLITE_OK) {
        r.error = sqlite3_errmsg(src);
        return r;
    }
    if (sqlite3_prepare_v2(dst, insertSql.c_str(), -1, &ins, nullptr) != SQLITE_OK) {
        r.error = sqlite3_errmsg(dst);
        sqlite3_finalize(sel);
        return r;
    }
    int cols = sqlite3_column_count(sel);
    // An explicit transaction keeps SQLite from committing each insert by itself.
    bool ok = exec(dst, "BEGIN", r.error);
    size_t sinceCommit = 0;
    // Set only if the loop is entered, so the check after the loop must test ok first.
    int rc;
    while (ok && (rc = sqlite3_step(sel)) == SQLITE_ROW) {
        // Binds values in their stored type, without a conversion to text. The insert needs one
        // parameter per result column.
        for (int c = 0; c < cols; ++c) sqlite3_bind_value(ins, c + 1, sqlite3_column_value(sel, c));
        if (sqlite3_step(ins) != SQLITE_DONE) {
            r.error = sqlite3_errmsg(dst);
            ok = false;
        }
        // A statement must be reset before it can be bound again. The error text is taken before
        // this.
        sqlite3_reset(ins);
        ++r.rows;
        // With commitEvery 1000, 2500 rows commit at 1000 and 2000, and the COMMIT after the loop
        // takes the last 500.
        if (ok && ++sinceCommit >= commitEvery) {
            ok = exec(dst, "COMMIT", r.error) && exec(dst, "BEGIN", r.error);
            sinceCommit = 0;
        }
    }
    if (ok && rc != SQLITE_DONE) {
        r.error = sqlite3_errmsg(src);
        ok = false;
    }
    ok = ok && exec(dst, "COMMIT", r.error);
    // Statements left open would make sqlite3_close refuse to close their connection.
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    r.ok = ok;
    return r;
}

} // namespace

sqlite3* openFile(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, so fileOf has to make it first. A
    // failed open can still leave a handle, which holds the message and has to be closed.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = std::string(sqlite3_errmsg(db)) + ": " + path;
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    if (!exec(db, "PRAGMA journal_mode=WAL", error) || !exec(db, "PRAGMA synchronous=NORMAL", error)) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::string fileOf(const std::string& dsn, std::string& error) {
    rt::DataSource ds = rt::findDataSource(dsn);
    if (ds.database.empty()) {
        error = "the data source " + dsn + " names no SQLite file";
        return {};
    }
    // SQLite takes a file of zero bytes as an empty database.
    if (!std::filesystem::exists(ds.database)) std::ofstream(ds.database, std::ios::trunc).flush();
    return ds.database;
}

// Leaving write-ahead mode moves the log into the database and removes the files beside it. This
// works only when no other connection has the file open and no transaction is pending here.
void closeFile(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Needs at least one column, and commitEvery of at least 1, since a slice of 0 rows would never
// move the loop on.
CopyResult libraryCopy(Endpoint source, Endpoint destination, const std::string& selectSql,
                       const std::function<std::string(size_t rows)>& insertFor, const std::vector<CopyColumn>& cols,
                       size_t rowset, size_t commitEvery) {
    if (source.lite && destination.lite) return liteToLite(source.lite, destination.lite, selectSql, insertFor(1), commitEvery);
    CopyResult r;
    Block b;
    b.data.resize(cols.size());
    b.ind.resize(cols.size());
    for (size_t c = 0; c < cols.size(); ++c) {
        // Allocated once and not resized later: the ODBC select keeps these addresses and writes
        // into them at each fetch.
        b.data[c].assign(rowset * static_cast<size_t>(cols[c].width), 0);
        b.ind[c].assign(rowset, 0);
    }

    // The reading side.
    sqlite3_stmt* sel = nullptr;
    SQLHSTMT odbcSel = SQL_NULL_HSTMT;
    SQLULEN fetched = 0;
    if (source.lite) {
        if (sqlite3_prepare_v2(source.lite, selectSql.c_str(), -1, &sel, nullptr) != SQLITE_OK) {
            r.error = sqlite3_errmsg(source.lite);
            return r;
        }
    } else {
        SQLAllocHandle(SQL_HANDLE_STMT, source.odbc, &odbcSel);
        SQLSetStmtAttr(odbcSel, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0);
        // Each fetch stores its row count here, as the last row array is often shorter than
        // rowset.
        SQLSetStmtAttr(odbcSel, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        for (size_t c = 0; c < cols.size(); ++c)
            SQLBindCol(odbcSel, static_cast<SQLUSMALLINT>(c + 1), cols[c].cType, b.data[c].data(), cols[c].width,
                       b.ind[c].data());
        if (!SQL_SUCCEEDED(SQLExecDirect(odbcSel, reinterpret_cast<SQLCHAR*>(const_cast<char*>(selectSql.c_str())),
                                         SQL_NTS))) {
            r.error = odbcText(SQL_HANDLE_STMT, odbcSel, "select");
            SQLFreeHandle(SQL_HANDLE_STMT, odbcSel);
            return r;
        }
    }
    auto read = [&]() -> bool { // the next block into b; false on failure (b.rows 0 at the end)
        b.rows = 0;
        if (!source.lite) {
            SQLRETURN rc = SQLFetch(odbcSel);
            if (rc == SQL_NO_DATA) return true;
            if (!SQL_SUCCEEDED(rc)) {
                r.error = odbcText(SQL_HANDLE_STMT, odbcSel, "fetch");
                return false;
            }
            b.rows = fetched;
            return true;
        }
        int rc = SQLITE_ROW;
        while (b.rows < rowset && (rc = sqlite3_step(sel)) == SQLITE_ROW) {
            for (size_t c = 0; c < cols.size(); ++c) {
                int col = static_cast<int>(c);
                SQLLEN& ind = b.ind[c][b.rows];
                char* p = b.data[c].data() + b.rows * cols[c].width;
                if (sqlite3_column_type(sel, col) == SQLITE_NULL) ind = SQL_NULL_DATA;
                else if (cols[c].cType == SQL_C_SBIGINT) {
                    // Copied as bytes because the buffer is plain char storage; a column of this
                    // type needs a width of at least 8.
                    long long v = sqlite3_column_int64(sel, col);
                    std::memcpy(p, &v, sizeof v);
                    ind = sizeof v;
                } else {
                    // Keeps the room for a terminator that an ODBC fetch would need: a width of 11
                    // holds 10 bytes, and longer text is cut. The length goes into ind, so no
                    // terminator is written.
                    size_t n = std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(sel, col)), cols[c].width - 1);
                    std::memcpy(p, sqlite3_column_text(sel, col), n);
                    ind = static_cast<SQLLEN>(n);
                }
            }
            ++b.rows;
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            r.error = sqlite3_errmsg(source.lite);
            return false;
        }
        return true;
    };

    // The writing side.
    sqlite3_stmt* ins = nullptr;
    std::map<size_t, SQLHSTMT> many; // ODBC statement of n rows, by n
    bool ok = true;
    if (destination.lite) {
        if (sqlite3_prepare_v2(destination.lite, insertFor(1).c_str(), -1, &ins, nullptr) != SQLITE_OK) {
            r.error = sqlite3_errmsg(destination.lite);
            ok = false;
        }
        ok = ok && exec(destination.lite, "BEGIN", r.error);
    }
    // Writes k rows of the block from row first on: one by one into SQLite, or as a single
    // statement of k rows over ODBC.
    auto write = [&](size_t first, size_t k) -> bool {
        if (destination.lite) {
            for (size_t row = first; row < first + k; ++row) {
                for (size_t c = 0; c < cols.size(); ++c) {
                    int n = static_cast<int>(c + 1);
                    SQLLEN ind = b.ind[c][row];
                    const char* p = b.data[c].data() + row * cols[c].width;
                    if (ind == SQL_NULL_DATA) sqlite3_bind_null(ins, n);
                    else if (cols[c].cType == SQL_C_SBIGINT) {
                        long long v;
                        std::memcpy(&v, p, sizeof v);
                        sqlite3_bind_int64(ins, n, v);
                    } else sqlite3_bind_text(ins, n, p, static_cast<int>(ind), SQLITE_STATIC);
                }
                if (sqlite3_step(ins) != SQLITE_DONE) {
                    r.error = sqlite3_errmsg(destination.lite);
                    sqlite3_reset(ins);
                    return false;
                }
                sqlite3_reset(ins);
            }
            return true;
        }
        // A new entry starts as a null handle and is prepared once; later slices of the same size
        // reuse it.
        SQLHSTMT& h = many[k];
        if (!h) {
            SQLAllocHandle(SQL_HANDLE_STMT, destination.odbc, &h);
            std::string sql = insertFor(k);
            if (!SQL_SUCCEEDED(SQLPrepare(h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
                r.error = odbcText(SQL_HANDLE_STMT, h, "prepare");
                return false;
            }
        }
        // Bound anew for each slice, since first moves the addresses. Parameters count row by row:
        // with 3 columns, the first value of the second row is number 4.
        for (size_t row = 0; row < k; ++row)
            for (size_t c = 0; c < cols.size(); ++c)
                SQLBindParameter(h, static_cast<SQLUSMALLINT>(row * cols.size() + c + 1), SQL_PARAM_INPUT, cols[c].cType,
                                 cols[c].sqlType, cols[c].columnSize, 0,
                                 b.data[c].data() + (first + row) * cols[c].width, cols[c].width,
                                 b.ind[c].data() + first + row);
        if (!SQL_SUCCEEDED(SQLExecute(h))) {
            r.error = odbcText(SQL_HANDLE_STMT, h, "insert");
            return false;
        }
        return true;
    };
    // SQLite needs a new BEGIN after each COMMIT. An ODBC connection in manual-commit mode starts
    // the next transaction by itself, so the destination has to be in that mode.
    auto commit = [&]() -> bool {
        if (destination.lite) return exec(destination.lite, "COMMIT", r.error) && exec(destination.lite, "BEGIN", r.error);
        if (SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, destination.odbc, SQL_COMMIT))) return true;
        r.error = odbcText(SQL_HANDLE_DBC, destination.odbc, "commit");
        return false;
    };

    size_t sinceCommit = 0;
    while (ok && read() && b.rows > 0) {
        // The parameter limit works out at 7498, so 10 columns allow 749 rows a statement. A very
        // wide table still gets 1 row.
        size_t most = destination.lite ? b.rows : std::max<size_t>(1, kMostServerParameters / cols.size());
        for (size_t first = 0; ok && first < b.rows;) {
            // Ends a slice exactly at the commit limit. With blocks of 1000 rows, 2 columns and
            // commitEvery 1500, the slices are 1000, 500, commit, 500, 1000, commit, so two
            // prepared sizes serve them all.
            size_t k = std::min({b.rows - first, commitEvery - sinceCommit, most});
            ok = write(first, k);
            r.rows += static_cast<long>(k);
            first += k;
            if (ok && (sinceCommit += k) >= commitEvery) {
                ok = commit();
                sinceCommit = 0;
            }
        }
    }
    // A failed read leaves the loop with ok still true, so the error text has to be tested as
    // well.
    ok = ok && r.error.empty() && commit();
    // commit() has just begun another transaction; this ends it while empty, so that closeFile can
    // change the journal mode.
    if (destination.lite) sqlite3_exec(destination.lite, "COMMIT", nullptr, nullptr, nullptr);
    // Finalizing a null statement does nothing, so both calls stand whichever side is SQLite.
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    if (odbcSel) SQLFreeHandle(SQL_HANDLE_STMT, odbcSel);
    for (auto& [n, h] : many) SQLFreeHandle(SQL_HANDLE_STMT, h);
    r.ok = ok;
    return r;
}

} // namespace bench
