/*
 * Copies each parameter's value and indicator into a BoundValues and gives the statement pointers
 * into it, so resize comes before the first bindValue, and keep must stay alive and unresized
 * until the statement has run.
 */
#include "runtime/db/statement.h"

#include <algorithm>

namespace rt {

void BoundValues::resize(size_t n) {
    texts.assign(n, {});
    ints.assign(n, 0);
    reals.assign(n, 0);
    ind.assign(n, 0);
}

odbc::Diag bindValue(Statement& st, size_t k, const Value& v, BindAs kind, BoundValues& keep) {
    SQLUSMALLINT n = static_cast<SQLUSMALLINT>(k + 1);
    keep.ind[k] = v.isNull() ? SQL_NULL_DATA : 0;
    switch (kind) {
    case BindAs::Whole:
        keep.ints[k] = static_cast<long long>(v.number());
        return st.bindParameter(n, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &keep.ints[k], 0, &keep.ind[k]);
    case BindAs::Real:
        keep.reals[k] = v.number();
        return st.bindParameter(n, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &keep.reals[k], 0, &keep.ind[k]);
    case BindAs::Text: break;
    }
    std::string& t = keep.texts[k];
    t = v.text(); // "" for a null
    if (!v.isNull()) keep.ind[k] = static_cast<SQLLEN>(t.size());
    // The column size is at least 1 even for an empty text, whose indicator 0 tells it from a
    // null: "abc" gives 3, "" gives 1.
    return st.bindParameter(n, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(1, t.size()), 0, t.data(),
                            static_cast<SQLLEN>(t.size()), &keep.ind[k]);
}

} // namespace rt
