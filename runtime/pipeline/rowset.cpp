/*
 * Turns pairs of source and destination columns into typed memory blocks that a statement fetches
 * rows into and another statement reads as parameters. build picks a layout for each pair through
 * bufferFor, bindForFetch hands the addresses to the driver, and take then finishes each fetch by
 * converting integers that came as text and noting values that could not be delivered. misfit
 * reads those notes first and then measures the buffers against the destination's rules, giving a
 * reason in words for a row that cannot be written. Drivers keep raw addresses into these vectors,
 * so after binding their contents may change but their storage must not move until they are bound
 * again.
 */
#include "runtime/pipeline/rowset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "runtime/core/builtins.h"
#include "runtime/core/value.h"

namespace rt::pipe {
namespace {

// For example NUMBER(12,2) becomes number, 12 and 2, while a type with no parentheses keeps size
// -1, which later tests read as not declared.
struct DbType {
    std::string name; // lower case, without the size
    int size = -1;    // n of CHAR(n), p of NUMBER(p,s)
    int scale = 0;
};

DbType parseDbType(const std::string& t) {
    DbType d;
    size_t open = t.find('(');
    // With no parenthesis open is npos, and substr then takes the whole text as the name.
    d.name = lower(t.substr(0, open));
    if (open != std::string::npos) {
        // atoi stops at the comma or the closing parenthesis, and gives 0 where no digits follow;
        // the width choices in bufferFor count 0 as undeclared, like -1.
        d.size = std::atoi(t.c_str() + open + 1);
        size_t comma = t.find(',', open);
        if (comma != std::string::npos) d.scale = std::atoi(t.c_str() + comma + 1);
    }
    return d;
}

// Compares with parseDbType's lower-case name, so the size must already be stripped.
bool isNumericName(const std::string& n) {
    return n == "number" || n == "numeric" || n == "decimal" || n == "integer" || n == "int" || n == "smallint" ||
           n == "bigint" || n == "int2" || n == "int4" || n == "int8";
}

// The range of a destination's integer type, by its name; false for any other type.
bool integerRange(const std::string& n, long long& lowest, long long& highest) {
    if (n == "smallint" || n == "int2") lowest = -32768, highest = 32767;
    else if (n == "integer" || n == "int" || n == "int4") lowest = -2147483648LL, highest = 2147483647LL;
    else if (n == "bigint" || n == "int8") lowest = INT64_MIN, highest = INT64_MAX;
    else return false;
    return true;
}

// Indexed by a digit count: entry p is the smallest number with p + 1 digits. It ends at 10^18,
// the largest power of ten a signed 64-bit integer holds, so an index must stay within 0 to 18.
constexpr long long kPowersOfTen[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
    100000000LL, 1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
    100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};

// Digits with an optional minus and at most 18 of them, as a driver gives nearly every integer: read
// without the general parse.
bool plainInteger(const char* t, size_t n, long long& out) {
    size_t i = n > 0 && t[0] == '-' ? 1 : 0;
    // Refuses an empty text and a lone minus. Eighteen digits stay below 10^18, so the loop needs
    // no overflow test; a longer number is left to the general parse.
    if (n == i || n - i > 18) return false;
    long long v = 0;
    for (size_t k = i; k < n; ++k) {
        // A character below '0' wraps to a huge unsigned value, so the one comparison with 9
        // rejects characters on both sides of the digits.
        unsigned d = static_cast<unsigned>(t[k] - '0');
        if (d > 9) return false;
        v = v * 10 + d;
    }
    out = i ? -v : v;
    return true;
}

// Widest text a column of unknown size may hold.
constexpr int kDefaultTextSize = 4000;
// Bytes of the widest UTF-8 encoding of one character.
constexpr int kMaxCharBytes = 4;

// The first test that matches decides the layout: date, then real, then number, then text. Both
// sides are looked at because the one buffer is fetched into by the source and read by the
// destination.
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
        // Without a numeric destination, number stays false and misfit does not measure the real
        // at all.
        if (isNumericName(dt.name)) { // a real into a number column must fit its digits
            b.number = true;
            b.precision = dt.size;
            b.scale = dt.scale;
        }
        b.width = sizeof(double);
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        b.columnSize = 15;
        return b;
    }
    bool numeric = s.type == "decimal" || d.type == "decimal" || isNumericName(st.name) || isNumericName(dt.name);
    // Storage is sized by the larger of the two declarations, so a source value too big for the
    // destination can still be read and named; the limits it is checked against are set separately
    // below.
    int precision = std::max(st.size, dt.size);
    int scale = std::max(st.scale, dt.scale);
    // The destination's own digits are what a number must fit; the source's where it declares none.
    bool own = dt.size > 0 && isNumericName(dt.name);
    b.number = numeric;
    b.precision = own ? dt.size : st.size;
    b.scale = own ? dt.scale : st.scale;
    b.ranged = integerRange(dt.name, b.lowest, b.highest);
    // Up to 18 digits surely fit in 64 bits. NUMBER(10) into NUMBER(18) gives 18 and is held as an
    // integer, while NUMBER(19) or a scale above 0 goes on to the text form. A precision neither
    // side declares is -1 and passes as well.
    if (numeric && scale == 0 && precision <= 18) {
        b.kind = Kind::Int;
        b.width = sizeof(long long);
        b.cType = SQL_C_SBIGINT;
        b.sqlType = SQL_BIGINT;
        b.columnSize = 19;
        return b;
    }
    b.kind = Kind::Text;
    b.cType = SQL_C_CHAR;
    if (numeric) {
        // A NUMBER(20,4) on both sides takes 20 + 2 characters, and 23 bytes with the terminator.
        // limit stays -1 here, which is how misfit tells a number carried as text from real text.
        int chars = precision > 0 ? precision + 2 : 40; // digits, sign and point
        b.width = chars + 1;
        b.sqlType = SQL_NUMERIC;
        b.columnSize = static_cast<SQLULEN>(precision > 0 ? precision : chars);
        b.digits = static_cast<SQLSMALLINT>(scale);
        return b;
    }
    // The destination's width is what a value must fit; the buffer holds the wider of the two sides
    // at the widest encoding, so a value too long for the destination is read whole and measured.
    b.limit = dt.size > 0 ? dt.size : st.size > 0 ? st.size : kDefaultTextSize;
    // VARCHAR(50) into VARCHAR(20) gives limit 20 but room for 50 characters, so 50 * 4 + 1 = 201
    // bytes. With no size on either side the default of 4000 gives 16001.
    int chars = std::max({st.size, dt.size, b.limit});
    b.width = static_cast<SQLLEN>(chars) * kMaxCharBytes + 1;
    b.sqlType = SQL_VARCHAR;
    b.columnSize = static_cast<SQLULEN>(b.limit);
    return b;
}

} // namespace

// Three of the rules come from the dialect; whether text must be valid UTF-8 depends on the
// connection, so the caller passes it in.
DestinationRules rulesOf(const Dialect& d, bool utf8) {
    DestinationRules r;
    r.unit = d.widthUnit();
    r.holdsNul = d.holdsNul();
    r.validUtf8 = utf8;
    r.declaredDigits = d.keepsDeclaredDigits();
    return r;
}

size_t invalidUtf8At(const char* s, size_t bytes) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    for (size_t i = 0; i < bytes;) {
        unsigned char c = u[i];
        if (c != 0 && c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could start only overlong forms, and F5 and above only code points past the
        // end of Unicode. They get 0, as do a NUL and a continuation byte with no lead before it.
        size_t need = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // Must come before the second byte is read: a sequence cut off by the end of the text is
        // reported at its lead byte instead of being read past the end.
        if (need == 0 || i + need > bytes) return i;
        unsigned char second = u[i + 1];
        // The second byte's range decides the overlong forms, the surrogates and the end of Unicode.
        unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        // Worked cases: E0 9F is overlong (below A0), ED A0 would start the surrogate U+D800
        // (above 9F), and F4 90 would be U+110000 (above 8F).
        unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (second < lo || second > hi) return i;
        for (size_t k = 2; k < need; ++k)
            if ((u[i + k] & 0xC0) != 0x80) return i;
        i += need;
    }
    return std::string::npos;
}

// Counts the bytes that are not of the form 10xxxxxx, so C3 A9 counts as one character. It does
// not validate: stray continuation bytes simply add nothing.
size_t utf8Length(const char* s, size_t bytes) {
    size_t n = 0;
    for (size_t i = 0; i < bytes; ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return n;
}

size_t utf8Prefix(const char* s, size_t bytes) {
    size_t end = bytes;
    // Step back over the continuation bytes of the last character, then see whether it is whole.
    size_t lead = end;
    while (lead > 0 && end - lead < kMaxCharBytes && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) --lead;
    // Nothing but continuation bytes, or no bytes at all: there is no character start to cut back
    // to, so the length is returned unchanged.
    if (lead == 0) return end;
    unsigned char c = static_cast<unsigned char>(s[lead - 1]);
    size_t need = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // lead is one past the lead byte. For 61 E2 82 it stops at 2; E2 needs 3 bytes and only 2 are
    // there, so the answer is 1 and the broken character is dropped.
    return end - (lead - 1) >= need ? end : lead - 1;
}

// Allocates all the column storage for the given capacity. Calling it again replaces the buffers,
// so statements bound to the old ones must be bound again before they run.
void RowSet::build(const Definition& d, size_t capacity, const DestinationRules& destination) {
    capacity_ = std::max<size_t>(1, capacity);
    rules_ = destination;
    cols_.clear();
    names_.clear();
    types_.clear();
    // Columns pair up by position; those beyond the shorter list get no buffer.
    size_t n = std::min(d.source.size(), d.destination.size());
    for (size_t i = 0; i < n; ++i) {
        ColumnBuffer b = bufferFor(d.source[i], d.destination[i]);
        b.data.assign(capacity_ * static_cast<size_t>(b.width), 0);
        b.ind.assign(capacity_, 0);
        cols_.push_back(std::move(b));
        names_.push_back(d.destination[i].name);
        types_.push_back(d.destination[i].dbtype);
    }
    // Starts as success so that rows are not taken for failed ones before a driver has written
    // their status.
    status_.assign(capacity_, SQL_ROW_SUCCESS);
    refusal_.assign(capacity_, {});
    stored_.assign(capacity_, {});
}

odbc::Diag RowSet::bindForFetch(Statement& st) {
    // The driver writes the row count and the statuses straight into this object at each fetch, so
    // the object must stay where it is while the statement is in use.
    if (odbc::Diag d = st.setRowArray(capacity_, &fetched_, status_.data()); !d.ok()) return d;
    for (size_t i = 0; i < cols_.size(); ++i) {
        ColumnBuffer& b = cols_[i];
        odbc::Diag d;
        // An ODBC driver may cut a fraction or wrap a large number on its way to an integer without a
        // word; the SQLite library's statement refuses such a value itself.
        if (b.kind == Kind::Int && !st.deliversWholeNumbersExactly()) {
            // The text lands in a side buffer; take converts it into data, where the destination
            // expects a 64-bit integer.
            b.asText.assign(capacity_ * static_cast<size_t>(kFetchedNumberWidth), 0);
            b.textInd.assign(capacity_, 0);
            d = st.bindColumn(static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, b.asText.data(), kFetchedNumberWidth,
                              b.textInd.data());
        } else {
            // An empty asText is the sign by which take knows that the driver writes this column
            // directly into data.
            b.asText.clear();
            b.textInd.clear();
            d = st.bindColumn(static_cast<SQLUSMALLINT>(i + 1), b.cType, b.data.data(), b.width, b.ind.data());
        }
        if (!d.ok()) return d;
    }
    return {};
}

void RowSet::undeliverable(size_t r, size_t i, std::string value, bool cut, const std::string& why) {
    // The first bad value of a row gives the reason, but each one is stored so that text can show
    // it. The reason is built before the value is moved away.
    if (refusal_[r].empty())
        refusal_[r] = valueReason(i, value, cut, why.empty() ? "cannot be read as its column's type" : why);
    stored_[r].emplace_back(i, std::move(value));
}

// Must run after each fetch and before misfit or text, since it also clears the notes left by the
// previous block. Rows the source itself failed are handled first, then the integers that arrived
// as text.
void RowSet::take(const Statement& st) {
    for (size_t r = 0; r < fetched_; ++r) {
        refusal_[r].clear();
        if (!stored_[r].empty()) stored_[r].clear();
        if (status_[r] != SQL_ROW_ERROR) continue;
        std::string value;
        for (size_t k = 0;; ++k) {
            int c = st.undelivered(r, k, value);
            // undelivered numbers columns from 1; a number outside the set's columns ends the list
            // for this row.
            if (c < 1 || static_cast<size_t>(c) > cols_.size()) break;
            size_t i = static_cast<size_t>(c - 1);
            std::string why = cols_[i].kind == Kind::Timestamp ? "is not a date" : numberMisfit(i, value);
            undeliverable(r, i, std::move(value), false, why);
        }
    }
    for (size_t i = 0; i < cols_.size(); ++i) {
        ColumnBuffer& b = cols_[i];
        if (b.asText.empty()) continue;
        for (size_t r = 0; r < fetched_; ++r) {
            SQLLEN n = b.textInd[r];
            // The destination reads data through ind, so the length of the text is replaced by
            // that of the converted integer, and a null is carried over.
            b.ind[r] = n == SQL_NULL_DATA ? SQL_NULL_DATA : static_cast<SQLLEN>(sizeof(long long));
            if (n == SQL_NULL_DATA || status_[r] == SQL_ROW_ERROR) continue;
            const char* t = b.asText.data() + r * static_cast<size_t>(kFetchedNumberWidth);
            // The width includes the terminator, so a 47-character number fits whole and a length
            // of 48 or more means the text was cut to its first 47.
            bool cut = n == SQL_NO_TOTAL || n >= kFetchedNumberWidth;
            size_t bytes = cut ? static_cast<size_t>(kFetchedNumberWidth - 1) : static_cast<size_t>(n);
            Decimal dec;
            long long v = 0;
            if (!cut && (plainInteger(t, bytes, v) || (parseDecimal(t, bytes, dec) && wholeValue(dec, v)))) {
                // Copied as bytes because the storage is a char vector, not an array of long long.
                std::memcpy(b.at(r), &v, sizeof v);
                continue;
            }
            std::string value(t, bytes);
            std::string why = numberMisfit(i, cut ? value + "0" : value, cut); // a cut number has more digits still
            // The cell in data is not set here and may hold an earlier block's number. misfit
            // therefore reports the refusal before it looks at the buffers, and such a row must
            // not be written.
            undeliverable(r, i, std::move(value), cut, why);
        }
    }
}

std::string RowSet::numberMisfit(size_t i, const std::string& v, bool cut) const {
    const ColumnBuffer& b = cols_[i];
    Decimal dec;
    if (!parseDecimal(v.data(), v.size(), dec)) return "is not a number";
    std::string column = types_[i].empty() ? "its column" : "its column " + types_[i];
    // An integer buffer has no room for a fraction whatever scale was declared.
    int scale = b.kind == Kind::Int ? 0 : b.scale;
    if (b.number && dec.decimals() > scale)
        return scale == 0 ? "has decimals, which " + column + " cannot hold"
                          : "has more decimals than " + column + " can hold";
    long long whole = 0;
    bool fits64 = wholeValue(dec, whole);
    bool beyond = b.kind == Kind::Int && !fits64;
    bool kept = !rules_.declaredDigits && !cut && fits64 && dec.decimals() == 0; // a file keeps it as it is
    // The digits before the point may number precision less scale: NUMBER(5,2) takes 3, so 1234.5
    // is refused here. An integer buffer also refuses what 64 bits cannot hold, even where the
    // destination ignores declared digits.
    if (beyond || (!kept && b.number && b.precision > 0 && dec.integerDigits() > b.precision - scale))
        return "has more digits than " + column + " can hold";
    if (!kept && b.ranged && fits64 && (whole < b.lowest || whole > b.highest)) return "is beyond the range of " + column;
    // strtod returns infinity for a number too large for a double, which the finite test catches.
    if (b.kind == Kind::Real && (dec.integerDigits() > 308 || !std::isfinite(std::strtod(v.c_str(), nullptr))))
        return "is beyond the range of its column";
    return {};
}

std::string RowSet::valueReason(size_t i, const std::string& value, bool cut, const std::string& why) const {
    return "the value of " + names_[i] + " (" + value + (cut ? "..." : "") + ") " + why;
}

// Parameter p reads column cols[p], so a statement can take the columns in its own order, as an
// update does with the key columns last. Addresses are bound, not values: later contents of the
// same buffers are read without binding again.
odbc::Diag RowSet::bindAsParams(Statement& st, const std::vector<size_t>& cols, size_t first) {
    for (size_t p = 0; p < cols.size(); ++p) {
        ColumnBuffer& b = cols_[cols[p]];
        odbc::Diag d = st.bindParameter(static_cast<SQLUSMALLINT>(p + 1), b.cType, b.sqlType, b.columnSize, b.digits,
                                        b.at(first), b.width, &b.ind[first]);
        if (!d.ok()) return d;
    }
    return {};
}

std::string RowSet::misfit(size_t row) const {
    // The noted refusal names a column and value, so it goes ahead of the general words for a
    // failed row.
    if (!refusal_[row].empty()) return refusal_[row];
    if (status_[row] == SQL_ROW_ERROR) return "the source could not deliver the row";
    for (size_t i = 0; i < cols_.size(); ++i) {
        const ColumnBuffer& b = cols_[i];
        SQLLEN ind = b.ind[row];
        // A null has nothing to measure; dates, and reals not bound for a number column, are not
        // checked further.
        if (ind == SQL_NULL_DATA || (!b.number && b.kind != Kind::Text)) continue;
        if (b.kind == Kind::Int) { // a whole number already: only its digits or its range can be too many
            long long v;
            std::memcpy(&v, b.at(row), sizeof v);
            // Compares without making a text, as this runs for each row. Precision 5 refuses from
            // 100000 up and from -100000 down; the bound of 18 keeps the index inside the table.
            bool digits = rules_.declaredDigits && b.precision > 0 && b.precision <= 18 &&
                          (v >= kPowersOfTen[b.precision] || v <= -kPowersOfTen[b.precision]);
            bool range = rules_.declaredDigits && b.ranged && (v < b.lowest || v > b.highest);
            if (!digits && !range) continue;
            // Only a number that failed the quick test is turned into text, and numberMisfit then
            // supplies the wording.
            return valueReason(i, std::to_string(v), false, numberMisfit(i, std::to_string(v)));
        }
        if (b.kind == Kind::Real) {
            std::string v = text(i, row);
            if (std::string why = numberMisfit(i, v); !why.empty()) return valueReason(i, v, false, why);
            continue;
        }
        bool cut = ind == SQL_NO_TOTAL || ind >= b.width; // the value went on past the buffer
        // Leaves out a last character split by the end of the buffer, so that the cut is not
        // mistaken for bad encoding.
        size_t bytes = cut ? utf8Prefix(b.at(row), static_cast<size_t>(b.width - 1)) : static_cast<size_t>(ind);
        const char* v = b.at(row);
        // Comes before the UTF-8 test, which also stops at a NUL, so that a NUL is reported in its
        // own words.
        if (!rules_.holdsNul && std::memchr(v, '\0', bytes))
            return "the value of " + names_[i] + " holds a NUL character, which the destination cannot store";
        // In a cut value, a bad sequence within the last 4 bytes does not count, as the end of the
        // buffer may have caused it; the value is then refused for its length below.
        if (rules_.validUtf8)
            if (size_t at = invalidUtf8At(v, bytes); at != std::string::npos && (!cut || at + kMaxCharBytes < bytes)) {
                char hex[8];
                std::string shown;
                // Shows at most three bytes from the bad one on; the position in the message
                // counts from 1.
                for (size_t k = at; k < std::min(bytes, at + 3); ++k) {
                    std::snprintf(hex, sizeof hex, "%s0x%02x", k == at ? "" : " ", static_cast<unsigned char>(v[k]));
                    shown += hex;
                }
                return "the value of " + names_[i] + " holds bytes that are not UTF-8 (" + shown + " at byte " +
                       std::to_string(at + 1) + "), which the destination cannot store";
            }
        if (b.limit < 0) { // a number carried as text; one cut at its buffer has more digits still
            std::string value(v, bytes);
            if (std::string why = numberMisfit(i, cut ? value + "0" : value, cut); !why.empty())
                return valueReason(i, value, cut, why);
            if (cut) return "the value of " + names_[i] + " is longer than " + std::to_string(b.width - 1) + " characters";
            continue;
        }
        bool chars = rules_.unit == WidthUnit::Characters;
        // Three letters of two bytes each are 3 characters but 6 bytes: with a limit of 5 they fit
        // a destination counting characters and are refused by one counting bytes.
        size_t length = chars ? utf8Length(v, bytes) : bytes;
        if (!cut && length <= static_cast<size_t>(b.limit)) continue;
        const char* unit = chars ? " characters" : " bytes";
        return "the value of " + names_[i] + " (" + (cut ? "more than " : "") + std::to_string(length) + unit +
               ") is longer than " + std::to_string(b.limit) + unit;
    }
    return {};
}

void RowSet::applyInitialValues(size_t rows, const std::vector<Column>& destination) {
    for (size_t i = 0; i < cols_.size() && i < destination.size(); ++i) {
        const Column& d = destination[i];
        if (d.nullsAllowed || !d.initialValue) continue;
        ColumnBuffer& b = cols_[i];
        bool spaces = *d.initialValue == "spaces";
        for (size_t r = 0; r < rows; ++r) {
            // Values already present are left alone, as are nulls in columns that allow them or
            // have no initial value.
            if (b.ind[r] != SQL_NULL_DATA) continue;
            switch (b.kind) {
            case Kind::Text: {
                // As much as the buffer holds, never cut inside a character (the reader refuses a
                // value wider than a column whose width it knows).
                static const std::string blank = " ";
                const std::string& v = spaces ? blank : *d.initialValue;
                // One byte is kept back for the terminator written below.
                size_t n = utf8Prefix(v.data(), std::min(v.size(), static_cast<size_t>(b.width - 1)));
                std::memcpy(b.at(r), v.data(), n);
                b.at(r)[n] = '\0';
                b.ind[r] = static_cast<SQLLEN>(n);
                break;
            }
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
    // A value that could not be delivered is not in the buffer, so the stored one is looked up
    // before the indicator and the buffer are read.
    for (const auto& [c, value] : stored_[row])
        if (c == col) return value;
    const ColumnBuffer& b = cols_[col];
    if (b.ind[row] == SQL_NULL_DATA) return {};
    switch (b.kind) {
    case Kind::Text: {
        bool cut = b.ind[row] == SQL_NO_TOTAL || b.ind[row] >= b.width;
        size_t n = cut ? utf8Prefix(b.at(row), static_cast<size_t>(b.width - 1)) : static_cast<size_t>(b.ind[row]);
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
        // The fraction of a second is left out: half past 10:15:30 still shows as 10:15:30.
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        return buf;
    }
    }
    return {};
}

std::string RowSet::keyText(size_t row, const std::vector<Column>& destination) const {
    std::string out;
    for (size_t i = 0; i < cols_.size() && i < destination.size(); ++i)
        if (destination[i].key) out += (out.empty() ? " (the row with " : ", ") + names_[i] + " " + text(i, row);
    // With no key column the result is empty, so a caller can append it to a message without
    // testing.
    return out.empty() ? out : out + ")";
}

// Hands out addresses of the live buffers, starting at row 0; the first row is chosen when the
// values are written out. A later build makes these addresses stale.
std::vector<BlockColumn> RowSet::blockColumns() const {
    std::vector<BlockColumn> out;
    for (const ColumnBuffer& b : cols_) out.push_back({b.cType, b.number, b.data.data(), b.width, b.ind.data()});
    return out;
}

// Counts the column buffers, indicators and statuses; the texts kept for refused rows are not
// included.
size_t RowSet::bytes() const {
    size_t n = status_.size() * sizeof(SQLUSMALLINT);
    for (const ColumnBuffer& b : cols_)
        n += b.data.size() + b.asText.size() + (b.ind.size() + b.textInd.size()) * sizeof(SQLLEN);
    return n;
}

void RowSet::copyFrom(const RowSet& other) {
    // Copies into the existing storage, since assigning a vector could move it and leave drivers
    // with stale addresses. Sizes are not checked: both sets need the same columns, capacity and
    // text side buffers, or the copy would run past the end.
    auto into = [](auto& to, const auto& from) { std::copy(from.begin(), from.end(), to.begin()); };
    for (size_t i = 0; i < cols_.size(); ++i) {
        ColumnBuffer& to = cols_[i];
        const ColumnBuffer& from = other.cols_[i];
        into(to.data, from.data);
        into(to.ind, from.ind);
        into(to.asText, from.asText);
        into(to.textInd, from.textInd);
    }
    into(status_, other.status_);
    // No driver is bound to the refusal notes, so these may be assigned whole.
    refusal_ = other.refusal_;
    stored_ = other.stored_;
    fetched_ = other.fetched_;
}

} // namespace rt::pipe
