/*
 * Converts values between ODBC buffers and PostgreSQL's text form, and finds the parameter markers
 * in a statement's text. On the way out, paramText turns a bound buffer into a Param, which is
 * either sent beside a text that numbered has rewritten or written into the text by literal. On
 * the way back, splitCopyLine cuts a COPY line into fields, and deliver puts a value into a bound
 * buffer, through asText for the types whose text the driver changes. The offsets numbered takes
 * are those placeholders found in the same text. No state is kept between calls.
 */
#include "runtime/data/libpq_values.h"

#include "runtime/db/sql_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rt::pgwire {
namespace {

// The type the driver gives a parameter by the SQL type it is bound as (measured on the driver of
// the sites, which casts only these).
unsigned typeOfSql(SQLSMALLINT sqlType) {
    // The result also decides when LibpqStatement::execute parses again: a parameter rebound from
    // SQL_DOUBLE to SQL_VARCHAR goes from kFloat8 to kUnspecified, and the prepared statement is
    // made anew.
    switch (sqlType) {
    case SQL_DOUBLE:
    case SQL_FLOAT: return kFloat8;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return kTimestamp;
    default: return kUnspecified;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads n digits at p (advancing it); false when there are fewer.
bool digits(const char*& p, const char* end, int n, int& out) {
    // Exactly n digits are taken, so "2024" with n = 4 runs 2, 20, 202, 2024. On failure p stays
    // at the byte that stopped it; parseTimestamp then gives up and never resumes from there.
    out = 0;
    for (int k = 0; k < n; ++k, ++p) {
        if (p >= end || !isDigit(*p)) return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

// "YYYY-MM-DD", then " HH:MM:SS" and a fraction (to the nanosecond, cut), and a zone or BC, which
// are passed over, as the driver reads a date or a time stamp.
bool parseTimestamp(std::string_view v, SQL_TIMESTAMP_STRUCT& t) {
    const char *p = v.data(), *end = p + v.size();
    int y, mo, d, h = 0, mi = 0, s = 0;
    unsigned long fraction = 0;
    // Each step moves p, so the order of the chain is the format itself, and p >= end is tested
    // before every separator is read.
    if (!digits(p, end, 4, y) || p >= end || *p++ != '-' || !digits(p, end, 2, mo) || p >= end || *p++ != '-' ||
        !digits(p, end, 2, d))
        return false;
    // The time is read only where a digit follows the space, so a bare date, or one followed by
    // BC, keeps midnight.
    if (p < end && *p == ' ' && p + 1 < end && isDigit(p[1])) {
        ++p;
        if (!digits(p, end, 2, h) || p >= end || *p++ != ':' || !digits(p, end, 2, mi) || p >= end || *p++ != ':' ||
            !digits(p, end, 2, s))
            return false;
        if (p < end && *p == '.') {
            // The first digit weighs 100000000 ns: ".25" gives 200000000 + 50000000 = 250000000.
            // After nine digits scale is 0 and further digits add nothing.
            unsigned long scale = 100000000;
            for (++p; p < end && isDigit(*p); ++p, scale /= 10)
                fraction += static_cast<unsigned long>(*p - '0') * scale;
        }
    }
    auto part = [](int n) { return static_cast<SQLUSMALLINT>(n); };
    // t is written only here, so a false return leaves it untouched.
    t = {static_cast<SQLSMALLINT>(y), part(mo), part(d), part(h), part(mi), part(s), static_cast<SQLUINTEGER>(fraction)};
    return true;
}

// The name of a parameter's type in a cast; nullptr for one read as a literal.
const char* typeName(unsigned type) {
    switch (type) {
    case kFloat8: return "float8";
    case kTimestamp: return "timestamp";
    default: return nullptr;
    }
}

// The end of the quoted text that begins at i (s[i] is its opening quote): '...' with '' inside,
// E'...' (escape) also with backslashes, "..." with "" inside.
size_t skipQuoted(std::string_view s, size_t i, bool escapes) {
    // Returns the index just past the closing quote, or the end of the text when none closes it. A
    // doubled quote and, with escapes, a backslash and the byte after it are stepped over as
    // pairs, so neither ends the literal.
    const char q = s[i];
    for (++i; i < s.size(); ++i) {
        if (escapes && s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] != q) continue;
        if (i + 1 < s.size() && s[i + 1] == q) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

// Copied bytewise, since a char pointer promises no alignment for T. The indicator gets the fixed
// size, 8 for a double.
template <typename T> void put(char* at, SQLLEN* ind, const T& v) {
    std::memcpy(at, &v, sizeof v);
    if (ind) *ind = sizeof v;
}

} // namespace

bool isNumber(unsigned type) {
    return type == kInt2 || type == kInt4 || type == kInt8 || type == kOid || type == kFloat4 || type == kFloat8 ||
           type == kNumeric;
}

bool paramText(SQLSMALLINT cType, SQLSMALLINT sqlType, const char* data, SQLLEN width, const SQLLEN* ind, size_t k,
               Param& out) {
    // The type is set before the null test, so a null parameter keeps its cast and the same types
    // list as a set that has a value.
    out = Param{};
    out.type = typeOfSql(sqlType);
    const SQLLEN n = ind ? ind[k] : SQL_NTS;
    // A null data pointer counts as NULL too. The C type is still checked, so an unsupported
    // binding is refused whatever its value.
    if (n == SQL_NULL_DATA || !data) {
        out.null = true;
        return cType == SQL_C_CHAR || cType == SQL_C_SBIGINT || cType == SQL_C_DOUBLE || cType == SQL_C_TYPE_TIMESTAMP;
    }
    char buf[64];
    switch (cType) {
    case SQL_C_CHAR: {
        // Only text steps by width from set to set; the fixed-size types below stand packed, k
        // times their own size.
        const char* p = data + k * static_cast<size_t>(width);
        out.text.assign(p, n == SQL_NTS ? std::strlen(p) : static_cast<size_t>(n));
        return true;
    }
    case SQL_C_SBIGINT: {
        long long v;
        std::memcpy(&v, data + k * sizeof v, sizeof v);
        // to_chars writes no NUL; the text ends at the pointer it returns.
        out.text.assign(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        return true;
    }
    case SQL_C_DOUBLE: {
        double v;
        std::memcpy(&v, data + k * sizeof v, sizeof v);
        // to_chars would spell these nan and inf; they are sent in the server's own spelling.
        if (std::isnan(v)) out.text = "NaN";
        else if (std::isinf(v)) out.text = v > 0 ? "Infinity" : "-Infinity";
        else out.text.assign(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        return true;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        // A fraction of 123456789 ns is written as .123456; the remainder by 1000000000 keeps it
        // within six digits.
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, data + k * sizeof t, sizeof t);
        // To the microsecond, cut, as the driver sends it.
        int len = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u.%06u", t.year, t.month, t.day, t.hour,
                                t.minute, t.second, static_cast<unsigned>(t.fraction % 1000000000 / 1000));
        out.text.assign(buf, static_cast<size_t>(len));
        return true;
    }
    default: return false;
    }
}

std::string asText(std::string_view v, unsigned type) {
    switch (type) {
    case kBool: return v == "t" ? "1" : v == "f" ? "0" : std::string(v);
    case kBytea: return std::string(v.substr(0, 2) == "\\x" ? v.substr(2) : v);
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        // Cuts the three bytes " BC", so the text ends with the date, the time or the zone.
        std::string s(v.ends_with(" BC") ? v.substr(0, v.size() - 3) : v);
        // The zone after the time: +hh, +hh:mm or -hh...
        if (type == kTimestampTz && s.size() > 19) {
            // "YYYY-MM-DD HH:MM:SS" is 19 bytes, so the search starts behind the hyphens of the
            // date: "2024-05-06 07:08:09.5+02" becomes "2024-05-06 07:08:09.5". The shorter
            // "infinity" never gets here.
            size_t z = s.find_first_of("+-", 19);
            if (z != std::string::npos) s.resize(z);
        }
        return s;
    }
    default: return std::string(v);
    }
}

bool deliver(const char* value, size_t size, bool null, unsigned type, SQLSMALLINT cType, char* at, SQLLEN width,
             SQLLEN* ind) {
    if (null) {
        if (ind) *ind = SQL_NULL_DATA;
        return true;
    }
    // Declared outside the branch because value may point into it until the end of the call.
    std::string converted;
    if (type == kBool || type == kBytea || type == kDate || type == kTimestamp || type == kTimestampTz) {
        converted = asText(std::string_view(value, size), type);
        value = converted.c_str();
        size = converted.size();
    }
    switch (cType) {
    // Both number parsers take no length and stop at the first byte that doesn't fit, which is why
    // value must end with a NUL; "12.7" read as a whole number gives 12.
    case SQL_C_SBIGINT: put(at, ind, std::strtoll(value, nullptr, 10)); return true;
    case SQL_C_DOUBLE: put(at, ind, std::strtod(value, nullptr)); return true;
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t;
        // Text that is no date, such as "infinity", fails here before the buffer or its indicator
        // is written.
        if (!parseTimestamp(std::string_view(value, size), t)) return false;
        put(at, ind, t);
        return true;
    }
    case SQL_C_CHAR: {
        // One byte is kept for the NUL. With width 5, the ten bytes "PostgreSQL" leave "Post" and
        // a NUL, and ind gets 10. A cut is still a success; the caller sees it by ind >= width.
        size_t room = width > 0 ? static_cast<size_t>(width - 1) : 0;
        size_t n = std::min(size, room);
        if (n) std::memcpy(at, value, n);
        if (width > 0) at[n] = '\0';
        if (ind) *ind = static_cast<SQLLEN>(size);
        return true;
    }
    default: return false;
    }
}

std::vector<size_t> placeholders(std::string_view s) {
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            // The E must be a word of its own: in LIKE'a\' it ends a keyword, so the backslash is
            // an ordinary byte and the quote after it closes the literal.
            bool escapes = c == '\'' && i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
                           (i < 2 || !(std::isalnum(static_cast<unsigned char>(s[i - 2])) || s[i - 2] == '_'));
            i = skipQuoted(s, i, escapes);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            i = s.find('\n', i);
            if (i == std::string_view::npos) break;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            int depth = 0; // comments nest
            for (; i + 1 < s.size(); ++i) {
                if (s[i] == '/' && s[i + 1] == '*') ++depth, ++i;
                else if (s[i] == '*' && s[i + 1] == '/' && --depth == 0) break;
            }
            // The loop stops on the * of the closing pair; this steps over both bytes. With no
            // closing pair, i ends past the text and the scan is over.
            i += 2;
        } else if (c == '$' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            // $tag$ ... $tag$ ($1 and a $ inside a name are none)
            size_t j = i + 1;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            // No tag starts here: only the $ is passed, and the scan goes on with the byte after
            // it.
            if (j >= s.size() || s[j] != '$' || (j > i + 1 && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
                ++i;
                continue;
            }
            // The tag holds both its dollar signs and must recur exactly, so $a$ inside $b$ ...
            // $b$ closes nothing. Without a closing tag the rest of the text is quoted.
            std::string_view tag = s.substr(i, j - i + 1);
            size_t end = s.find(tag, j + 1);
            i = end == std::string_view::npos ? s.size() : end + tag.size();
        } else {
            if (c == '?') at.push_back(i);
            ++i;
        }
    }
    return at;
}

std::string numbered(std::string_view sql, const std::vector<size_t>& at) {
    std::string out;
    size_t from = 0;
    for (size_t k = 0; k < at.size(); ++k) {
        // Needs the offsets in ascending order. With markers at 4 and 14, "a = ? AND b = ?"
        // becomes "a = $1 AND b = $2", from moving to 5 and then 15.
        out.append(sql.substr(from, at[k] - from));
        out += '$' + std::to_string(k + 1);
        from = at[k] + 1;
    }
    out.append(sql.substr(from));
    return out;
}

std::string literal(const Param& p) {
    // A null is cast like a value: a real gives CAST('1.5' AS float8) or CAST(NULL AS float8).
    std::string v = p.null ? "NULL" : sql::quoteLiteral(p.text);
    const char* type = typeName(p.type);
    return type ? "CAST(" + v + " AS " + type + ")" : v;
}

size_t splitCopyLine(char* line, size_t size, std::vector<Field>& out) {
    if (size && line[size - 1] == '\n') --size;
    size_t n = 0;
    char *p = line, *end = line + size;
    for (;;) {
        // out grows but is never shrunk, so it can be reused from line to line; only the returned
        // count tells which entries belong to this one.
        if (out.size() <= n) out.emplace_back();
        Field& f = out[n++];
        // COPY writes a tab inside a value as \t, so a raw tab is always a separator.
        char* stop = static_cast<char*>(std::memchr(p, '\t', static_cast<size_t>(end - p)));
        if (!stop) stop = end;
        f.value = p;
        // Decided on the raw bytes, before unescaping: \N is null, while \\N is the text \N. The
        // loop below still turns a null field into "N", so null has to be looked at before value.
        f.null = stop - p == 2 && p[0] == '\\' && p[1] == 'N';
        // Unescaped where it stands: a value is never longer than its escaped form.
        char* to = p;
        for (char* from = p; from < stop;) {
            if (*from != '\\' || from + 1 >= stop) {
                *to++ = *from++;
                continue;
            }
            char c = from[1];
            from += 2;
            switch (c) {
            case 'b': *to++ = '\b'; break;
            case 'f': *to++ = '\f'; break;
            case 'n': *to++ = '\n'; break;
            case 'r': *to++ = '\r'; break;
            case 't': *to++ = '\t'; break;
            case 'v': *to++ = '\v'; break;
            case 'x': {
                int v = 0, k = 0;
                for (; k < 2 && from < stop && std::isxdigit(static_cast<unsigned char>(*from)); ++k, ++from)
                    v = v * 16 + (isDigit(*from) ? *from - '0' : (*from | 0x20) - 'a' + 10);
                *to++ = k ? static_cast<char>(v) : 'x';
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    // Up to three octal digits: \101 gives 1, 8, 65, the letter A.
                    int v = c - '0';
                    for (int k = 1; k < 3 && from < stop && *from >= '0' && *from <= '7'; ++k, ++from)
                        v = v * 8 + (*from - '0');
                    *to++ = static_cast<char>(v);
                } else {
                    *to++ = c;
                }
            }
        }
        f.size = static_cast<size_t>(to - p);
        const bool last = stop >= end;
        *to = '\0'; // in place of the tab, the line's end or a byte of the escapes
        if (last) break;
        // A tab at the end of the line leaves p at end, and the next round adds an empty last
        // field.
        p = stop + 1;
    }
    return n;
}

} // namespace rt::pgwire
