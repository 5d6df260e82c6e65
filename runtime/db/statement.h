#pragma once
// A prepared statement of one connection, the same whichever way the transaction reaches its
// database: an ODBC driver, or the SQLite library for a SQLite file. Values are bound the way ODBC
// binds them (deferred: the bound buffers are read when the statement runs and written when it
// fetches), so the pipeline's row buffers serve both ways unchanged.
// Failures come back as odbc::Diag; the SQLite library's are given as its ODBC driver gives them:
// SQLSTATE HY000, the SQLite result code as the native code, and the library's own words.
// One thread at a time, like the connection it belongs to.
#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/db/odbc.h"
#include "runtime/core/value.h"

namespace rt {

class Statement {
public:
    virtual ~Statement() = default;

    // Parameter n (from 1) is read when the statement runs: for parameter set k from data + k * width
    // and ind[k], which is SQL_NULL_DATA or the length in bytes of a text (a text may hold NUL bytes).
    // cType: SQL_C_CHAR, SQL_C_SBIGINT, SQL_C_DOUBLE or SQL_C_TYPE_TIMESTAMP.
    virtual odbc::Diag bindParameter(SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                                     SQLSMALLINT digits, void* data, SQLLEN width, SQLLEN* ind) = 0;
    // Parameters the statement takes; -1 when the database does not say.
    virtual int parameterCount() = 0;
    // Runs the statement for each of `sets` parameter sets in turn. processed (when given) receives
    // the sets the database ran, the one that failed among them: all of them on success, and where
    // the database runs every set whatever fails; fewer where it stopped at the failure. Where a
    // status array is set (setParamStatus), the set that failed is marked in it.
    // A query is then open for fetch().
    virtual odbc::Diag execute(size_t sets = 1, size_t* processed = nullptr) = 0;
    // Whether execute() runs many parameter sets in one request to the database; false where the
    // driver takes one set at a time (execute() then refuses sets > 1) or the connection has no
    // such request (the SQLite library, which runs each set in turn at no cost).
    virtual bool takesParamArrays() { return false; }
    // Where execute() writes one status per parameter set (SQL_PARAM_SUCCESS,
    // SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_ERROR, SQL_PARAM_UNUSED, SQL_PARAM_DIAG_UNAVAILABLE);
    // false when the connection gives none.
    virtual bool setParamStatus(SQLUSMALLINT* status) {
        (void)status;
        return false;
    }
    // Rows the last execute inserted, updated or deleted, as the database counts them: the rows the
    // statement itself took (not those its triggers wrote elsewhere), of every parameter set that ran
    // (those before a failure); -1 when the database does not say.
    virtual long rowCount() = 0;
    // The same by parameter set of the last execute, where the database counts each set apart; empty
    // where it gives only the whole.
    virtual const std::vector<long>& rowsPerSet() const {
        static const std::vector<long> none;
        return none;
    }
    // Columns of the result; 0 for a statement that returns none.
    virtual int resultColumns() = 0;
    // Whether a whole number is delivered to an SQL_C_SBIGINT column only when it is one and fits
    // (a fraction or a number out of range is then an undelivered value, see undelivered()); false
    // where the driver may cut a fraction or wrap a large number without a word.
    virtual bool deliversWholeNumbersExactly() const { return false; }

    // Column n (from 1) of fetched row r goes to data + r * width and ind[r]: SQL_NULL_DATA, or the
    // value's whole length (a text longer than width - 1 bytes is cut there; its ind still says how
    // long it was, so the caller sees the cut).
    virtual odbc::Diag bindColumn(SQLUSMALLINT n, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* ind) = 0;
    // Each fetch() delivers up to rows rows into the bound columns, setting *fetched and one status
    // per row (SQL_ROW_SUCCESS, or SQL_ROW_ERROR for a row whose value could not be delivered).
    virtual odbc::Diag setRowArray(size_t rows, SQLULEN* fetched, SQLUSMALLINT* status) = 0;
    // The next row (or block of rows); noData() when none is left.
    virtual odbc::Diag fetch() = 0;
    // For row r of the last fetch, when its status is SQL_ROW_ERROR: the k-th (from 0) column (from 1)
    // whose value could not be given in its buffer's type, with stored set to that value as the
    // database holds it; 0 when there is no k-th or the statement cannot tell.
    virtual int undelivered(size_t r, size_t k, std::string& stored) const {
        (void)r;
        (void)k;
        (void)stored;
        return 0;
    }
    // The values of the row fetched last, when no column is bound: numbers as numbers, the rest as text.
    virtual odbc::Diag readRow(std::vector<Value>& out) = 0;
    // Closes the open result; the statement stays prepared and may run again.
    virtual void closeCursor() = 0;
};

// Values bound as parameters, held while their statement runs: the k-th parameter's value lives in
// the k-th entry of the vector its kind uses, and its indicator in ind[k].
struct BoundValues {
    std::vector<std::string> texts;
    std::vector<long long> ints;
    std::vector<double> reals;
    std::vector<SQLLEN> ind;
    void resize(size_t n); // n parameters, all empty
};

// The kind a value is bound as: a whole number (SQL_BIGINT), a real (SQL_DOUBLE) or a text
// (SQL_VARCHAR, a number as its text). A null value binds as NULL of the kind.
enum class BindAs { Whole, Real, Text };

// Binds v as parameter k + 1 of st, as the kind given, held in keep's k-th entries.
odbc::Diag bindValue(Statement& st, size_t k, const Value& v, BindAs kind, BoundValues& keep);

} // namespace rt
