// SQLite, as the SQLite library holds a file: the Oracle forms it lacks written its way (COALESCE,
// LIMIT, a column added or changed at a time, no synonyms, no TRUNCATE); names quoted as written
// (it ignores their case); its prepared statement runs again for the next row at no cost of its own,
// so a block is the one-row INSERT ... ON CONFLICT run row after row; a column keeps any whole
// number of 64 bits whatever it declares; its failures are told by the library's result code.
#include "runtime/dialects/dialect.h"

#include "runtime/core/builtins.h"
#include "runtime/db/connection.h"
#include "runtime/dialects/on_conflict.h"
#include "runtime/dialects/oracle_forms.h"

namespace rt {
namespace {

// ALTER TABLE t ADD ( a, b ): one ALTER TABLE t ADD a column, run as one batch (the library stops
// at the first failure and the transaction rolls back, so the columns are added all or none, as
// Oracle does). ALTER TABLE t MODIFY a type: SQLite keeps no column types to change, so the
// statement only proves that the table and its columns are there. A synonym is no object of its
// own; TRUNCATE is DELETE.
std::string sqliteDdl(std::string_view sql) {
    std::string table, out;
    std::vector<std::string> added;
    std::vector<std::pair<std::string, std::string>> changed;
    if (oracle_forms::alterAdd(sql, table, added)) {
        for (const std::string& col : added) out += (out.empty() ? "" : "; ") + ("ALTER TABLE " + table + " ADD " + col);
        return out;
    }
    if (oracle_forms::alterModify(sql, table, changed)) {
        for (const auto& column : changed) out += (out.empty() ? "" : ", ") + column.first;
        return "SELECT " + out + " FROM " + table + " WHERE 1 = 0";
    }
    if (oracle_forms::synonymAsView(sql, out)) return out;
    if (oracle_forms::truncateTable(sql, table)) return "DELETE FROM " + table;
    return std::string(sql);
}

class SqliteDialect : public Dialect {
public:
    const char* name() const override { return "SQLite"; }
    std::string rewrite(std::string_view sql) const override {
        return oracle_forms::limitForRowNum(oracle_forms::coalesceForNvl(sqliteDdl(sql)));
    }
    std::string quoteIdentifier(std::string_view name) const override {
        std::string out = "\"";
        for (char c : name) {
            if (c == '"') out += '"';
            out += c;
        }
        return out + "\"";
    }
    std::string conflictClause(const std::vector<std::string>& keys,
                               const std::vector<std::string>& others) const override {
        return onConflictClause(keys, others);
    }
    BlockWay blockWay() const override { return BlockWay::RerunPrepared; }
    // A trigger's RAISE(ROLLBACK) or a conflict clause's ROLLBACK ends the transaction itself.
    bool keptWorkAfterRefusal(Connection& c) const override { return c.transactionOpen(); }
    bool keepsDeclaredDigits() const override { return false; }

    // native: the result code, its extended code in the higher bits.
    Fault classify(std::string_view state, long native, std::string_view words) const override {
        const std::string w = lower(words);
        switch (native & 0xff) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return Fault::InUse;
        case 13: return Fault::DiskFull; // SQLITE_FULL
        case 8: return Fault::ReadOnly;  // SQLITE_READONLY
        default: break;
        }
        if (w.find("database is locked") != std::string::npos || w.find("database table is locked") != std::string::npos)
            return Fault::InUse;
        if (connectionException(state)) return Fault::ConnectionLost; // a closed connection's statement
        if (w.find("already exists") != std::string::npos || w.find("duplicate column name") != std::string::npos)
            return Fault::AlreadyThere;
        switch (native & 0xff) {
        case 18: // SQLITE_TOOBIG
        case 19: // SQLITE_CONSTRAINT
        case 20: // SQLITE_MISMATCH
        case 25: // SQLITE_RANGE
            return Fault::RowRefused;
        case 1: // SQLITE_ERROR: what the statement names is not there, or the upsert's key is none
            return w.find("on conflict clause does not match") != std::string::npos ? Fault::MissingKey
                                                                                      : Fault::MissingObject;
        default: return Fault::Statement;
        }
    }
};

} // namespace

const Dialect& sqliteDialect() {
    static const SqliteDialect d;
    return d;
}

} // namespace rt
