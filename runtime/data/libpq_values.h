#pragma once
// Values between the ODBC buffers the program binds and PostgreSQL's text form, as the PostgreSQL
// ODBC driver converts them, so that the libpq connection (libpq_connection.h) gives the rest of
// the program what the ODBC way gives it: a parameter as the text the server is sent, a value the
// server sends as what the driver's fetch puts into a bound buffer, and a line of COPY's text
// format split into its values. Pure, any thread.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

namespace rt::pgwire {

// Type OIDs of the server's catalogue that a conversion depends on.
enum TypeOid : unsigned {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
    kFloat8 = 701, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
    kUnspecified = 0, // a parameter's: the server takes it as where it stands wants
};

// Whether a column of that type is read as a number (readRow), as the driver describes it.
bool isNumber(unsigned type);

// One parameter set's value of a bound parameter: its text (a real in the fewest digits that read
// back as the same double, a time stamp to the microsecond, cut, as the driver sends it), or null;
// and the type the server is told it is, as the driver casts it: a real (SQL_DOUBLE) float8, a time
// stamp (SQL_TYPE_TIMESTAMP) timestamp, any other none (kUnspecified: a whole number too, which the
// driver sends as its digits), for the server to take as where it stands wants.
struct Param {
    bool null = false;
    std::string text;
    unsigned type = kUnspecified;
};
// The value at data + k * width (its length or SQL_NULL_DATA in ind[k], a text SQL_NTS when it
// ends with NUL), bound as cType and sqlType. false when cType is none the program binds.
bool paramText(SQLSMALLINT cType, SQLSMALLINT sqlType, const char* data, SQLLEN width, const SQLLEN* ind, size_t k,
               Param& out);

// The value the server sent as text (of a column of that type; value[size] is a NUL) put into the buffer at `at` for
// cType, as the driver's fetch puts it: ind receives SQL_NULL_DATA (value null), or the length of
// the whole value (a text cut at width - 1 bytes and ended there). false when the value cannot be
// given as cType (the row's status is then SQL_ROW_ERROR).
bool deliver(const char* value, size_t size, bool null, unsigned type, SQLSMALLINT cType, char* at, SQLLEN width,
             SQLLEN* ind);

// A value as the driver reads it for text: a bool as 1 or 0, bytea's hex without its \x, a date
// or time without BC, a timestamp with time zone without its zone; any other as the server wrote it.
std::string asText(std::string_view value, unsigned type);

// Where the driver finds the statement's parameter markers: each "?" outside a literal (E'...' and
// $tag$...$tag$ included), a quoted name and a comment.
std::vector<size_t> placeholders(std::string_view sql);
// sql with the k-th marker made $k+1, as the server reads a parameter.
std::string numbered(std::string_view sql, const std::vector<size_t>& at);

// A parameter's value written into a statement's text, as a prepared statement's run would give it:
// a value quoted (rt::sql::quoteLiteral), read as a literal where it stands, a real or a time stamp
// cast to its type; NULL.
// Only where the server reads standard strings (standard_conforming_strings on).
std::string literal(const Param& p);

// One field of a line of COPY's text format: its value (size bytes, then a NUL), or null (\N).
struct Field {
    const char* value = nullptr;
    size_t size = 0;
    bool null = false;
};
// Splits one line of COPY's text format (its newline ended or not; line[size] may be written, as
// libpq's lines end with a NUL) into its fields, each unescaped where it stands in the line and
// ended there with a NUL: out[i] lives as long as the line. Returns the number of fields.
size_t splitCopyLine(char* line, size_t size, std::vector<Field>& out);

} // namespace rt::pgwire
