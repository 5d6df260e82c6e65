#pragma once
// Typed column buffers for a block of rows: the source fetches a row array into them and the
// destination reads the same memory as a parameter array, so no value is copied on the way.
// One RowSet per running pipeline; its size is fixed when it is built, whatever the table's size.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "../odbc.h"
#include "definition.h"

namespace rt::pipe {

enum class Kind { Text, Int, Real, Timestamp };

struct ColumnBuffer {
    Kind kind = Kind::Text;
    SQLLEN width = 0;        // bytes per value (text: characters + 1)
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 0;  // as a parameter
    SQLSMALLINT digits = 0;
    std::vector<char> data;  // capacity * width
    std::vector<SQLLEN> ind; // capacity
    char* at(size_t row) { return data.data() + row * width; }
    const char* at(size_t row) const { return data.data() + row * width; }
};

class RowSet {
public:
    // One buffer per column pair of the definition (SOURCE i read into, DESTINATION i written from).
    void build(const Definition& d, size_t capacity);
    size_t capacity() const { return capacity_; }
    size_t columns() const { return cols_.size(); }
    const ColumnBuffer& column(size_t i) const { return cols_[i]; }

    // Binds every column to a statement for row-array fetches of capacity() rows.
    odbc::Diag bindForFetch(const odbc::Stmt& st);
    SQLULEN fetched() const { return fetched_; }
    bool rowFailed(size_t row) const { return status_[row] == SQL_ROW_ERROR; }

    // Binds the given columns, in order, as the parameters of st, starting at row first. With rows > 1
    // the statement takes that many rows at once: the columns of row first, then of the next row...
    odbc::Diag bindAsParams(const odbc::Stmt& st, const std::vector<size_t>& cols, size_t first, size_t rows = 1);

    // The column of a fetched row whose text did not fit its buffer; -1 when every value fits.
    int truncatedColumn(size_t row) const;
    // A null going into a column that takes none becomes its initial value ("spaces": one blank,
    // "0": zero).
    void applyInitialValues(size_t rows, const std::vector<Column>& destination);
    // The value as text, "" for null (what the error rows show).
    std::string text(size_t col, size_t row) const;

private:
    size_t capacity_ = 0;
    std::vector<ColumnBuffer> cols_;
    SQLULEN fetched_ = 0;
    std::vector<SQLUSMALLINT> status_;
};

} // namespace rt::pipe
