// PostgreSQL: the Oracle forms it lacks written its way (COALESCE, LIMIT, columns added or changed
// in one ALTER, no synonyms, quoted names and numeric defaults as it reads them); quoted names in
// lower case; a block of rows written as one INSERT ... ON CONFLICT of one array a column, each array
// a parameter; no NUL in a text, and no text that is not valid in the client's encoding when it is
// UTF-8; a request the server could not read whole takes back the transaction; a source streamed by
// the connection where it can (libpq's COPY), else read through a cursor of the pipeline's own; its
// failures by their SQLSTATEs and its words.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "runtime/dialects/dialect.h"
#include "runtime/dialects/postgres.h"
#include "runtime/core/builtins.h"
#include "runtime/db/connection.h"
#include "runtime/dialects/on_conflict.h"
#include "runtime/dialects/oracle_forms.h"

namespace rt {
namespace {

// The first column of the one row sql gives, sent whole; false when it fails or gives none.
bool queryOne(Connection& c, const std::string& sql, Value& out) {
    struct Wait {
        explicit Wait(Connection& c) : c_(c) { c_.beginWait(); }
        ~Wait() { c_.endWait(); }
        Connection& c_;
    } wait(c);
    odbc::Diag d;
    std::unique_ptr<Statement> st = c.prepareSentWhole(sql, d);
    if (!st || !st->execute().ok() || !st->fetch().ok()) return false;
    std::vector<Value> row;
    bool ok = st->readRow(row).ok() && !row.empty();
    st->closeCursor();
    if (ok) out = row[0];
    return ok;
}

// Appends row r of column b as an item of an array literal: NULL, a text quoted byte for byte, an
// integer in full, a real in the fewest digits that read back as the same double, a date to the
// nanosecond.
void appendArrayItem(std::string& out, const BlockColumn& b, size_t r) {
    SQLLEN ind = b.ind[r];
    if (ind == SQL_NULL_DATA) {
        out += "NULL";
        return;
    }
    const char* at = b.data + r * static_cast<size_t>(b.width);
    char buf[64];
    char* end = buf;
    switch (b.cType) {
    case SQL_C_SBIGINT: {
        long long v;
        std::memcpy(&v, at, sizeof v);
        end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        break;
    }
    case SQL_C_DOUBLE: {
        double v;
        std::memcpy(&v, at, sizeof v);
        end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        break;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, at, sizeof t);
        end = buf + std::snprintf(buf, sizeof buf, "\"%04d-%02u-%02u %02u:%02u:%02u.%09u\"", t.year, t.month, t.day,
                                  t.hour, t.minute, t.second, static_cast<unsigned>(t.fraction));
        break;
    }
    default: {
        out += '"';
        for (const char *c = at, *e = c + ind; c < e; ++c) {
            if (*c == '"' || *c == '\\') out += '\\';
            out += *c;
        }
        out += '"';
        return;
    }
    }
    out.append(buf, end);
}

// The array type a column's values are read as; the INSERT then brings each to its column's type
// as it does a value given for that column.
const char* arrayType(const BlockColumn& b) {
    if (b.cType == SQL_C_TYPE_TIMESTAMP) return "timestamp[]";
    if (b.cType == SQL_C_SBIGINT) return "int8[]";
    if (b.number) return "numeric[]";
    if (b.cType == SQL_C_DOUBLE) return "float8[]";
    return "text[]";
}

// ALTER TABLE t ADD ( a, b ) as ALTER TABLE t ADD a, ADD b; MODIFY a type as ALTER COLUMN a TYPE
// type; a synonym is no object of its own.
std::string postgresDdl(std::string_view sql) {
    std::string table, out;
    std::vector<std::string> added;
    std::vector<std::pair<std::string, std::string>> changed;
    if (oracle_forms::alterAdd(sql, table, added)) {
        for (const std::string& col : added) out += (out.empty() ? "ALTER TABLE " + table + " ADD " : ", ADD ") + col;
        return out;
    }
    if (oracle_forms::alterModify(sql, table, changed)) {
        for (const auto& [col, type] : changed)
            out += (out.empty() ? "ALTER TABLE " + table + " " : ", ") + "ALTER COLUMN " + col + " TYPE " + type;
        return out;
    }
    if (oracle_forms::synonymAsView(sql, out)) return out;
    return std::string(sql);
}

class PostgresDialect : public Dialect {
public:
    const char* name() const override { return "PostgreSQL"; }

    std::string rewrite(std::string_view sql) const override {
        std::string s = oracle_forms::limitForRowNum(oracle_forms::coalesceForNvl(postgresDdl(sql)));
        return oracle_forms::unquoteNumericDefaults(oracle_forms::lowerQuotedNames(s));
    }

    // Quoted in lower case, as the server folds an unquoted name.
    std::string quoteIdentifier(std::string_view name) const override {
        std::string out = "\"";
        for (char c : name) {
            if (c == '"') out += '"';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return out + "\"";
    }

    std::string conflictClause(const std::vector<std::string>& keys,
                               const std::vector<std::string>& others) const override {
        return onConflictClause(keys, others);
    }

    BlockWay blockWay() const override { return BlockWay::OneStatement; }

    // INSERT INTO t (...) SELECT unnest(CAST(? AS type[])), ... ON CONFLICT ...: one array a column,
    // each given as its text in a parameter, so that the server reads the values as array items
    // only, never as part of the statement, and a refused value leaves the driver's savepoint before
    // it standing. One array a column is parsed far faster than a VALUES list of every value, and
    // the arrays unnested side by side in the select list (row k of each together) are planned and
    // run in about two thirds of the time that one unnest of them all in FROM takes.
    std::string blockStatement(std::string_view table, const std::vector<std::string>& columns,
                               std::string_view tail, const std::vector<BlockColumn>& values) const override {
        std::string out = "INSERT INTO ";
        out += table;
        out += " (";
        for (size_t c = 0; c < columns.size(); ++c) out += (c ? ", " : "") + columns[c];
        out += ") SELECT ";
        for (size_t c = 0; c < values.size(); ++c) {
            out += c ? ", unnest(CAST(? AS " : "unnest(CAST(? AS ";
            out += arrayType(values[c]);
            out += "))";
        }
        out += tail;
        return out;
    }

    void blockValues(std::string& out, const BlockColumn& b, size_t first, size_t count) const override {
        out = "{";
        for (size_t r = first; r < first + count; ++r) {
            if (r != first) out += ',';
            appendArrayItem(out, b, r);
        }
        out += '}';
    }

    bool holdsNul() const override { return false; }

    // A server whose client speaks UTF8 refuses any other bytes (asked of the connection).
    bool refusesInvalidUtf8(Connection& c) const override {
        Value encoding;
        return queryOne(c, "SHOW client_encoding", encoding) && lower(encoding.text()) == "utf8";
    }

    // The connection's own stream where it has one (libpq's COPY); else a cursor of the pipeline's
    // own. A cursor without hold lives inside a transaction: in autocommit mode the driver reads as
    // it does.
    std::unique_ptr<Statement> prepareRead(Connection& c, const std::string& text, size_t rows,
                                           odbc::Diag& failure) const override {
        if (std::unique_ptr<Statement> streamed = c.prepareStreamedRead(text, failure); streamed || !failure.ok())
            return streamed;
        if (c.autocommit()) return Dialect::prepareRead(c, text, rows, failure);
        return prepareCursorRead(c, text, rows, failure);
    }

    std::vector<std::string> sessionSetup(int lockSeconds) const override {
        if (lockSeconds <= 0) return {};
        return {"SET lock_timeout = " + std::to_string(static_cast<long long>(lockSeconds) * 1000)};
    }

    std::string checkConstraintsNow() const override { return "SET CONSTRAINTS ALL IMMEDIATE"; }

    // Whatever the server raises for a row refuses that row: a data exception (22), an integrity
    // constraint (23), a key given twice in one statement (21), a view's check option (44), a
    // trigger's own error (P0), a row-level security policy. Only what plainly concerns no row is a
    // failure of the statement: its form or the rights to run it, the session, the server itself.
    Fault classify(std::string_view state, long, std::string_view words) const override {
        // The server's own shutdown of the session (57P01 administrator, 57P02 crash, 57P03 not now).
        if (state == "57P01" || state == "57P02" || state == "57P03") return Fault::ConnectionLost;
        // Its client's and driver's words for a connection that is gone, whatever the SQLSTATE.
        if (connectionException(state) ||
            saysAny(words, {"connection has been lost", "connection lost", "server closed the connection",
                            "no connection to the server", "could not receive data from server",
                            "could not send data to server", "terminating connection"}))
            return Fault::ConnectionLost;
        if (state == "42P10") return Fault::MissingKey; // no unique constraint matching ON CONFLICT
        if (state == "42P01" || state == "42703") return Fault::MissingObject; // undefined table, column
        if (state == "55P03" || state == "40P01") return Fault::Locked; // lock_timeout, a deadlock
        if (state == "0A000") return Fault::Unsupported; // a rule or a view that does not take the statement
        if (state == "42P07" || state == "42701") return Fault::AlreadyThere; // the table, the column is there
        // The same code says no privilege on the table and a policy's refusal of one row.
        if (state == "42501")
            return lower(words).find("row-level security") != std::string::npos ? Fault::RowRefused : Fault::Statement;
        static constexpr std::string_view kNoRow[] = {"42", "08", "0A", "0B", "24", "25", "26", "28", "2D", "34",
                                                      "3B", "3D", "3F", "40", "53", "55", "57", "58", "72",
                                                      "F0", "HY", "IM", "XX"};
        if (state.size() != 5) return Fault::Statement;
        for (std::string_view c : kNoRow)
            if (state.substr(0, 2) == c) return Fault::Statement;
        return Fault::RowRefused;
    }

    // The server refuses a request it cannot read whole (a statement's text not valid in the
    // connection's encoding) before the driver's savepoint in it runs, and the driver then takes
    // back the whole transaction. (A block's values go as parameters, read after the savepoint: a
    // value refused so costs its row alone.) A transaction that has written holds a transaction id;
    // one taken back has none (or, left aborted, answers nothing).
    bool keptWorkAfterRefusal(Connection& c) const override {
        Value id;
        return queryOne(c, "SELECT txid_current_if_assigned()", id) && !id.isNull();
    }
};

} // namespace

const Dialect& postgresDialect() {
    static const PostgresDialect d;
    return d;
}

} // namespace rt
