#pragma once
// Typed column buffers for a block of rows: the source fetches a row array into them and the
// destination reads the same memory as a parameter array, so no value is copied on the way.
// One RowSet per running pipeline; its size is fixed when it is built, whatever the table's size.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "runtime/dialects/dialect.h"
#include "runtime/db/odbc.h"
#include "runtime/db/statement.h"
#include "runtime/pipeline/definition.h"

namespace rt::pipe {

enum class Kind { Text, Int, Real, Timestamp };

// What a destination refuses of the values it is given, so that the pipeline refuses it first with
// the column and the value, and the destination never sees it.
struct DestinationRules {
    WidthUnit unit = WidthUnit::Characters; // SQLite's length() and PostgreSQL's varchar(n) count
                                            // characters, Oracle's VARCHAR2(n) bytes
    bool holdsNul = true;     // a text may hold a NUL byte (PostgreSQL refuses one in any text)
    bool validUtf8 = false;   // a text not valid as UTF-8 is refused (a server whose client speaks UTF-8)
    // A number must fit the digits its column declares. A SQLite file keeps any whole number of
    // 64 bits exactly whatever the column declares (a fraction into a whole-number column is still
    // refused, as its type says).
    bool declaredDigits = true;
};
// The rules of a destination that speaks d; utf8: its connection refuses a text not valid as UTF-8.
DestinationRules rulesOf(const Dialect& d, bool utf8);

// Where the first byte sequence that is not valid UTF-8 starts (an overlong form, a surrogate, a
// code point past U+10FFFF and a NUL included, as a server checking UTF-8 refuses them), or npos.
size_t invalidUtf8At(const char* s, size_t bytes);

// Characters of UTF-8 text (a byte that does not continue a sequence starts a character).
size_t utf8Length(const char* s, size_t bytes);
// The longest prefix of s, at most `bytes` long, that does not end inside a character.
size_t utf8Prefix(const char* s, size_t bytes);

// Bytes an integer takes as text on its way from an ODBC source (a longer one is surely out of range).
constexpr SQLLEN kFetchedNumberWidth = 48;

struct ColumnBuffer {
    Kind kind = Kind::Text;
    SQLLEN width = 0;        // bytes per value (text: the widest UTF-8 encoding of its characters, + 1)
    int limit = -1;          // text: the destination column's width in its unit; -1 when unknown
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 0;  // as a parameter
    SQLSMALLINT digits = 0;
    bool number = false;     // a number column (an integer, or a number carried as text)
    int precision = -1;      // number: the destination column's digits, -1 when unknown
    int scale = 0;           // number: its digits after the point
    // An integer column of the destination (smallint, integer, bigint): the range it takes.
    bool ranged = false;
    long long lowest = 0, highest = 0;
    std::vector<char> data;  // capacity * width
    std::vector<SQLLEN> ind; // capacity
    // An integer that an ODBC source delivers as text first, so that a fraction or a number out of
    // range is seen instead of being cut or wrapped by the driver (empty otherwise).
    std::vector<char> asText; // capacity * kFetchedNumberWidth
    std::vector<SQLLEN> textInd;
    char* at(size_t row) { return data.data() + row * width; }
    const char* at(size_t row) const { return data.data() + row * width; }
};

class RowSet {
public:
    // One buffer per column pair of the definition (SOURCE i read into, DESTINATION i written from);
    // text is measured and refused as the destination target counts it.
    void build(const Definition& d, size_t capacity, const DestinationRules& destination);
    size_t capacity() const { return capacity_; }
    // The memory its buffers take.
    size_t bytes() const;
    size_t columns() const { return cols_.size(); }
    const ColumnBuffer& column(size_t i) const { return cols_[i]; }

    // Binds every column to a statement for row-array fetches of capacity() rows.
    odbc::Diag bindForFetch(Statement& st);
    // After each fetch: takes the integers an ODBC source delivered as text, and notes for each row
    // the source could not deliver which value it was, as the source holds it.
    void take(const Statement& st);
    SQLULEN fetched() const { return fetched_; }

    // Binds the given columns, in order, as the parameters of st, starting at row first (a parameter
    // array then reads the rows after it).
    odbc::Diag bindAsParams(Statement& st, const std::vector<size_t>& cols, size_t first);

    // Why a fetched row cannot go into the destination as it is: a value the source could not deliver
    // as its column's type, a number its column cannot hold exactly (decimals, digits, the range of
    // an integer type), a text longer than its column (named with its width and the value's length,
    // in the destination's unit), a NUL byte the destination cannot hold, or bytes that are not valid
    // in its encoding (shown in hex); each reason names the column and, for a number or a date,
    // the value as the source holds it. Empty when every value fits; the row is then written unchanged.
    std::string misfit(size_t row) const;
    // A null going into a column that takes none becomes its initial value ("spaces": one blank,
    // "0": zero).
    void applyInitialValues(size_t rows, const std::vector<Column>& destination);
    // The value as text, "" for null (what the error rows show); a value longer than its buffer is
    // shown as far as it was read, never cut inside a character. A value the source could not deliver
    // is shown as the source holds it.
    std::string text(size_t col, size_t row) const;
    // " (the row with k1 v1, k2 v2)": the destination key of a row, for a reason a destination gives
    // in words of its own that name no row.
    std::string keyText(size_t row, const std::vector<Column>& destination) const;
    // Every column as a parameter array reads it, for a statement that writes the values out.
    std::vector<BlockColumn> blockColumns() const;
    // Takes the rows of other, a set built alike (a block kept aside), into this set's own
    // buffers: what is bound to them stays bound.
    void copyFrom(const RowSet& other);

private:
    size_t capacity_ = 0;
    DestinationRules rules_;
    std::vector<std::string> names_; // destination column names, for the reasons
    std::vector<std::string> types_; // destination column types, for the reasons
    // By row of the last fetch: why the source could not deliver it (empty when it could; the first
    // such value is named), and each such column with its value as the source holds it.
    std::vector<std::string> refusal_;
    std::vector<std::vector<std::pair<size_t, std::string>>> stored_;
    // The value of column i in row r (as the source holds it, read as far as its buffer when cut) could
    // not be delivered.
    void undeliverable(size_t r, size_t i, std::string value, bool cut, const std::string& why);
    // Why value v of column i (as text) cannot be delivered or held; empty when it can. cut: v was
    // read as far as its buffer and goes on.
    std::string numberMisfit(size_t i, const std::string& v, bool cut = false) const;
    // "the value of <column> (<value>) <why>", the value marked as cut where it went on.
    std::string valueReason(size_t i, const std::string& value, bool cut, const std::string& why) const;
    std::vector<ColumnBuffer> cols_;
    SQLULEN fetched_ = 0;
    std::vector<SQLUSMALLINT> status_;
};

} // namespace rt::pipe
