#include "runtime/pipeline/definition.h"

namespace rt::pipe {

// SELECT columns [, computed] FROM table [WHERE exp1 op exp2 logic ...]; a nested selection becomes
// "exp1 op (SELECT ...)". Expressions are kept as written: the dialect layer rewrites them later.
std::string selectSql(const Retrieval& r) {
    std::string sql = "SELECT ";
    bool first = true;
    for (const std::string& c : r.columns) {
        if (!first) sql += ", ";
        sql += c;
        first = false;
    }
    if (r.compute) {
        if (!first) sql += ", ";
        sql += *r.compute;
    }
    sql += " FROM " + r.table;
    for (size_t i = 0; i < r.where.size(); ++i) {
        const Condition& c = r.where[i];
        if (i == 0) sql += " WHERE ";
        else sql += ' ' + (r.where[i - 1].logic.empty() ? std::string("and") : r.where[i - 1].logic) + ' ';
        sql += c.exp1 + ' ' + c.op + ' ';
        sql += c.nest ? "(" + selectSql(*c.nest) + ")" : c.exp2;
    }
    return sql;
}

} // namespace rt::pipe
