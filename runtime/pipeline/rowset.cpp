#include "rowset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../value.h"

namespace rt::pipe {
namespace {

struct DbType {
    std::string name; // lower case, without the size
    int size = -1;    // n of CHAR(n), p of NUMBER(p,s)
    int scale = 0;
};

DbType parseDbType(const std::string& t) {
    DbType d;
    size_t open = t.find('(');
    for (char c : t.substr(0, open)) d.name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (open != std::string::npos) {
        d.size = std::atoi(t.c_str() + open + 1);
        size_t comma = t.find(',', open);
        if (comma != std::string::npos) d.scale = std::atoi(t.c_str() + comma + 1);
    }
    return d;
}

bool isNumericName(const std::string& n) {
    return n == "number" || n == "numeric" || n == "decimal" || n == "integer" || n == "int" || n == "smallint";
}

// Widest text a column of unknown size may hold.
constexpr int kDefaultTextSize = 4000;

ColumnBuffer bufferFor(const Column& s, const Column& d) {
    DbType st = parseDbType(s.dbtype), dt = parseDbType(d.dbtype);
    ColumnBuffer b;
    if (s.type == "datetime" || d.type == "datetime" || st.name == "date" || dt.name == "timestamp") {
        b.kind = Kind::Timestamp;
        b.width = sizeof(SQL_TIMESTAMP_STRUCT);
        b.cType = SQL_C_TYPE_TIMESTAMP;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        b.columnSize = 19;
        return b;
    }
    if (s.type == "double" || st.name == "float") {
        b.kind = Kind::Real;
        b.width = sizeof(double);
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        b.columnSize = 15;
        return b;
    }
    bool numeric = s.type == "decimal" || d.type == "decimal" || isNumericName(st.name) || isNumericName(dt.name);
    int precision = std::max(st.size, dt.size);
    int scale = std::max(st.scale, dt.scale);
    if (numeric && scale == 0 && precision <= 18) {
        b.kind = Kind::Int;
        b.width = sizeof(long long);
        b.cType = SQL_C_SBIGINT;
        b.sqlType = SQL_BIGINT;
        b.columnSize = 19;
        return b;
    }
    b.kind = Kind::Text;
    int chars = numeric ? (precision > 0 ? precision + 2 : 40) : std::max(st.size, dt.size);
    if (chars <= 0) chars = kDefaultTextSize;
    b.width = chars + 1;
    b.cType = SQL_C_CHAR;
    b.sqlType = numeric ? SQL_NUMERIC : SQL_VARCHAR;
    b.columnSize = static_cast<SQLULEN>(numeric && precision > 0 ? precision : chars);
    b.digits = numeric ? static_cast<SQLSMALLINT>(scale) : 0;
    return b;
}

} // namespace

void RowSet::build(const Definition& d, size_t capacity) {
    capacity_ = std::max<size_t>(1, capacity);
    cols_.clear();
    size_t n = std::min(d.source.size(), d.destination.size());
    for (size_t i = 0; i < n; ++i) {
        ColumnBuffer b = bufferFor(d.source[i], d.destination[i]);
        b.data.assign(capacity_ * static_cast<size_t>(b.width), 0);
        b.ind.assign(capacity_, 0);
        cols_.push_back(std::move(b));
    }
    status_.assign(capacity_, SQL_ROW_SUCCESS);
}

odbc::Diag RowSet::bindForFetch(const odbc::Stmt& st) {
    SQLHSTMT h = st.get();
    SQLRETURN rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    if (SQL_SUCCEEDED(rc))
        rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(capacity_), 0);
    if (SQL_SUCCEEDED(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
    if (SQL_SUCCEEDED(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0);
    if (!SQL_SUCCEEDED(rc)) return st.diag(rc, "SQLSetStmtAttr(row array)");
    for (size_t i = 0; i < cols_.size(); ++i) {
        ColumnBuffer& b = cols_[i];
        rc = SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), b.cType, b.data.data(), b.width, b.ind.data());
        if (!SQL_SUCCEEDED(rc)) return st.diag(rc, "SQLBindCol");
    }
    return {};
}

odbc::Diag RowSet::bindAsParams(const odbc::Stmt& st, const std::vector<size_t>& cols, size_t first, size_t rows) {
    for (size_t r = 0; r < rows; ++r) {
        for (size_t p = 0; p < cols.size(); ++p) {
            ColumnBuffer& b = cols_[cols[p]];
            SQLUSMALLINT n = static_cast<SQLUSMALLINT>(r * cols.size() + p + 1);
            SQLRETURN rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, b.cType, b.sqlType, b.columnSize, b.digits,
                                            b.at(first + r), b.width, &b.ind[first + r]);
            if (!SQL_SUCCEEDED(rc)) return st.diag(rc, "SQLBindParameter");
        }
    }
    return {};
}

int RowSet::truncatedColumn(size_t row) const {
    for (size_t i = 0; i < cols_.size(); ++i) {
        const ColumnBuffer& b = cols_[i];
        if (b.kind == Kind::Text && (b.ind[row] == SQL_NO_TOTAL || b.ind[row] >= b.width)) return static_cast<int>(i);
    }
    return -1;
}

void RowSet::applyInitialValues(size_t rows, const std::vector<Column>& destination) {
    for (size_t i = 0; i < cols_.size() && i < destination.size(); ++i) {
        const Column& d = destination[i];
        if (d.nullsAllowed || !d.initialValue) continue;
        ColumnBuffer& b = cols_[i];
        bool spaces = *d.initialValue == "spaces";
        for (size_t r = 0; r < rows; ++r) {
            if (b.ind[r] != SQL_NULL_DATA) continue;
            switch (b.kind) {
            case Kind::Text:
                std::strcpy(b.at(r), spaces ? " " : d.initialValue->c_str());
                b.ind[r] = static_cast<SQLLEN>(std::strlen(b.at(r)));
                break;
            case Kind::Int: {
                long long zero = 0;
                std::memcpy(b.at(r), &zero, sizeof zero);
                b.ind[r] = sizeof zero;
                break;
            }
            case Kind::Real: {
                double zero = 0;
                std::memcpy(b.at(r), &zero, sizeof zero);
                b.ind[r] = sizeof zero;
                break;
            }
            case Kind::Timestamp: break; // no initial value is defined for a date
            }
        }
    }
}

std::string RowSet::text(size_t col, size_t row) const {
    const ColumnBuffer& b = cols_[col];
    if (b.ind[row] == SQL_NULL_DATA) return {};
    switch (b.kind) {
    case Kind::Text: {
        size_t n = b.ind[row] == SQL_NO_TOTAL || b.ind[row] >= b.width ? static_cast<size_t>(b.width - 1)
                                                                         : static_cast<size_t>(b.ind[row]);
        return std::string(b.at(row), n);
    }
    case Kind::Int: {
        long long v;
        std::memcpy(&v, b.at(row), sizeof v);
        return std::to_string(v);
    }
    case Kind::Real: {
        double v;
        std::memcpy(&v, b.at(row), sizeof v);
        return numberText(v);
    }
    case Kind::Timestamp: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, b.at(row), sizeof t);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        return buf;
    }
    }
    return {};
}

} // namespace rt::pipe
