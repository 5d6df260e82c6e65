// The dialect's defaults, and the servers that get no rewrite of the block way: Oracle and a
// server of no known dialect.
#include "dialect.h"

#include "runtime/transaction.h"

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

// A server's failure of the rows written: a data exception, an integrity constraint, a key given
// twice in one statement (cardinality); and where the driver gives no SQLSTATE of its own, a
// driver's general error, which is what its statement's refusal of a row comes as.
Fault serverKind(std::string_view state, std::string_view words) {
    if (Fault lost = lostConnection(state, words); lost != Fault::None) return lost;
    if (state == "42S02" || state == "42S22") return Fault::MissingObject; // no such table, no such column
    if (state.rfind("21", 0) == 0 || state.rfind("22", 0) == 0 || state.rfind("23", 0) == 0) return Fault::RowRefused;
    if (state.empty() || state == "HY000") return Fault::RowRefused;
    return Fault::Statement;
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
// default length semantics (BYTE); DDL is committed by the server itself.
class OracleDialect : public GenericDialect {
public:
    Target target() const override { return Target::Oracle; }
    bool ddlCommitsItself() const override { return true; }
    WidthUnit widthUnit() const override { return WidthUnit::Bytes; }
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
