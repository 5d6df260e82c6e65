// SQLite, as the SQLite library holds a file: its prepared statement runs again for the next row
// at no cost of its own, so a block is the one-row upsert run row after row; a column keeps any
// whole number of 64 bits whatever it declares; its failures are told by the library's result code.
#include "runtime/dialects/dialect.h"

#include "runtime/core/builtins.h"
#include "runtime/db/connection.h"

namespace rt {
namespace {

class SqliteDialect : public Dialect {
public:
    Target target() const override { return Target::SQLite; }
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
        if (Fault lost = lostConnection(state, words); lost != Fault::None) return lost;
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
