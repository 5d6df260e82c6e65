// The dialect's defaults, and the servers that get no rewrite of the block way: Oracle and a
// server of no known dialect.
#include "runtime/dialects/dialect.h"

#include "runtime/data/transaction.h"

namespace rt {

std::string Dialect::conflictClause(const std::vector<std::string>& keys, const std::vector<std::string>& others) const {
    std::string out = " ON CONFLICT (";
    for (size_t i = 0; i < keys.size(); ++i) out += (i ? ", " : "") + keys[i];
    out += ") DO ";
    if (others.empty()) return out + "NOTHING";
    out += "UPDATE SET ";
    for (size_t i = 0; i < others.size(); ++i) out += (i ? ", " : "") + others[i] + " = excluded." + others[i];
    return out;
}

std::string Dialect::blockStatement(std::string_view, const std::vector<std::string>&, std::string_view,
                                    const std::vector<BlockColumn>&) const {
    return {};
}

void Dialect::blockValues(std::string& out, const BlockColumn&, size_t, size_t) const { out.clear(); }

bool Dialect::refusesInvalidUtf8(Connection&) const { return false; }

std::unique_ptr<Statement> Dialect::prepareRead(Transaction& source, const std::string& sql,
                                                std::vector<std::string>& hostNames, size_t,
                                                Outcome& failure) const {
    return source.prepare(sql, failure, &hostNames);
}

bool Dialect::keptWorkAfterRefusal(Connection&) const { return true; }

namespace {

// A server's failure as ODBC's SQLSTATEs tell it. Whatever the server raises for a row refuses that
// row: a data exception, an integrity constraint, a key given twice in one statement, a view's check
// option, a trigger's own error (which a driver gives as its general error, HY000, or with no
// SQLSTATE of its own). Only what plainly concerns no row is a failure of the statement: the
// statement's form or the rights to run it (class 42), what the server does not support (0A), the
// session and its transaction, the driver and the driver manager themselves.
Fault serverKind(std::string_view state, std::string_view words) {
    if (Fault lost = lostConnection(state, words); lost != Fault::None) return lost;
    if (state == "42S02" || state == "42S22") return Fault::MissingObject; // no such table, no such column
    if (state == "0A000") return Fault::Unsupported;
    if (state.empty() || state == "HY000") return Fault::RowRefused;
    static constexpr std::string_view kNoRow[] = {"42", "0A", "08", "07", "24", "25", "26", "28", "2D",
                                                  "34", "3D", "3F", "40", "HY", "HZ", "IM", "S1"};
    for (std::string_view c : kNoRow)
        if (state.substr(0, 2) == c) return Fault::Statement;
    return Fault::RowRefused;
}

// A site's server of no known dialect: names as written, the standard's MERGE as a parameter array.
class GenericDialect : public Dialect {
public:
    Target target() const override { return Target::Other; }
    BlockWay blockWay() const override { return BlockWay::MergeArray; }
    Fault classify(std::string_view state, long, std::string_view words) const override {
        return serverKind(state, words);
    }
};

// Oracle: the system's statements are written in its words; a text's width counts bytes under the
// default length semantics (BYTE); DDL is committed by the server itself; a row another session
// holds is told by its own codes.
class OracleDialect : public GenericDialect {
public:
    Target target() const override { return Target::Oracle; }
    bool ddlCommitsItself() const override { return true; }
    WidthUnit widthUnit() const override { return WidthUnit::Bytes; }
    std::string checkConstraintsNow() const override { return "SET CONSTRAINTS ALL IMMEDIATE"; }
    Fault classify(std::string_view state, long native, std::string_view words) const override {
        // ORA-00054 resource busy, ORA-30006 resource busy past the wait, ORA-00060 deadlock.
        if (native == 54 || native == 30006 || native == 60) return Fault::Locked;
        return GenericDialect::classify(state, native, words);
    }
};

} // namespace

const Dialect& oracleDialect() {
    static const OracleDialect d;
    return d;
}

const Dialect& genericDialect() {
    static const GenericDialect d;
    return d;
}

const Dialect& dialectOfDbms(std::string_view dbmsName) {
    switch (targetFromDbmsName(dbmsName)) {
    case Target::Oracle: return oracleDialect();
    case Target::PostgreSQL: return postgresDialect();
    case Target::SQLite: return sqliteDialect();
    case Target::Other: break;
    }
    return genericDialect();
}

} // namespace rt
