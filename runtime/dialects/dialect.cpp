// The dialect's defaults, and the dialect of a server by the name its driver gives.
#include "runtime/dialects/dialect.h"

#include "runtime/core/builtins.h"
#include "runtime/db/connection.h"

namespace rt {

// The empty results here and below stand for block ways a dialect does not use; one whose blockWay
// is RerunPrepared or OneStatement has to override this to get an upsert.
std::string Dialect::conflictClause(const std::vector<std::string>&, const std::vector<std::string>&) const {
    return {};
}

std::string Dialect::mergeRow(std::string_view, const std::vector<std::string>&, const std::vector<bool>&,
                              std::vector<size_t>& params) const {
    // Cleared so that a vector the caller reuses holds no column numbers from an earlier
    // statement.
    params.clear();
    return {};
}

std::string Dialect::blockStatement(std::string_view, const std::vector<std::string>&, std::string_view,
                                    const std::vector<BlockColumn>&) const {
    return {};
}

void Dialect::blockValues(std::string& out, const BlockColumn&, size_t, size_t) const { out.clear(); }

bool Dialect::refusesInvalidUtf8(Connection&) const { return false; }

std::unique_ptr<Statement> Dialect::prepareRead(Connection& c, const std::string& text, size_t,
                                                odbc::Diag& failure) const {
    // The row count goes unused: the retrieval is prepared as it stands.
    return c.prepare(text, failure);
}

bool Dialect::keptWorkAfterRefusal(Connection&) const { return true; }

const Dialect& dialectOfDbms(std::string_view dbmsName) {
    // Lowered once so the searches ignore case, and searched for a part, so a longer name
    // containing "postgres" still matches; a name matching none gets the generic dialect.
    const std::string n = lower(dbmsName);
    if (n.find("oracle") != std::string::npos) return oracleDialect();
    if (n.find("postgres") != std::string::npos) return postgresDialect();
    if (n.find("sqlite") != std::string::npos) return sqliteDialect();
    return genericDialect();
}

} // namespace rt
