#include "runtime/db/dialect.h"

#include <algorithm>
#include <cctype>

namespace rt {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool isWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }

bool startsWithWordAt(std::string_view s, size_t i, std::string_view word) {
    if (i + word.size() > s.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (lower(s[i + k]) != lower(word[k])) return false;
    if (i > 0 && isWord(s[i - 1])) return false;
    return i + word.size() == s.size() || !isWord(s[i + word.size()]);
}

size_t skipLiteral(std::string_view s, size_t i) { // s[i] == '\''; returns index after the literal
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') { ++i; continue; }
            return i + 1;
        }
    }
    return s.size();
}

size_t skipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// Number of top-level arguments of the call whose '(' is at open; npos when unbalanced.
int countArguments(std::string_view s, size_t open, size_t& close) {
    int depth = 0, args = 1;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'') { i = skipLiteral(s, i) - 1; continue; }
        if (c == '(') ++depth;
        else if (c == ')') {
            if (--depth == 0) { close = i; return args; }
        } else if (c == ',' && depth == 1) ++args;
    }
    return -1;
}

std::string replaceFunctions(std::string_view s) {
    return rewriteOutsideLiterals(s, [](std::string_view s, size_t i, std::string& out) {
        for (std::string_view fn : {std::string_view("Nvl"), std::string_view("IsNull")}) {
            if (!startsWithWordAt(s, i, fn)) continue;
            size_t p = skipBlanks(s, i + fn.size());
            size_t close = 0;
            if (p < s.size() && s[p] == '(' && (fn == "Nvl" || countArguments(s, p, close) == 2)) {
                out += "COALESCE";
                return p;
            }
        }
        return i;
    });
}

// Finds "RowNum = 1" outside literals and removes it with its joining AND (or its WHERE).
std::string replaceRowNum(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\'') { i = skipLiteral(s, i) - 1; continue; }
        if (!startsWithWordAt(s, i, "RowNum")) continue;
        size_t p = skipBlanks(s, i + 6);
        if (p >= s.size() || s[p] != '=') continue;
        p = skipBlanks(s, p + 1);
        if (p >= s.size() || s[p] != '1' || (p + 1 < s.size() && isWord(s[p + 1]))) continue;
        size_t end = p + 1;
        std::string before(s.substr(0, i)), after(s.substr(end));
        // Trim a joining AND on either side, or the WHERE when the condition stood alone.
        auto rtrim = [](std::string& t) { while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back(); };
        auto endsWithWord = [](const std::string& t, std::string_view w) {
            if (t.size() < w.size()) return false;
            size_t st = t.size() - w.size();
            return startsWithWordAt(t, st, w);
        };
        rtrim(before);
        size_t a = skipBlanks(after, 0);
        if (endsWithWord(before, "and")) {
            before.resize(before.size() - 3);
        } else if (startsWithWordAt(after, a, "and")) {
            after = after.substr(a + 3);
        } else if (endsWithWord(before, "where")) {
            before.resize(before.size() - 5);
        }
        rtrim(before);
        std::string rest = after;
        while (!rest.empty() && (std::isspace(static_cast<unsigned char>(rest.back())) || rest.back() == ';'))
            rest.pop_back();
        std::string out = before;
        if (!rest.empty() && !std::all_of(rest.begin(), rest.end(), [](unsigned char ch) { return std::isspace(ch); })) {
            if (!std::isspace(static_cast<unsigned char>(rest.front()))) out += ' ';
            out += rest;
        }
        return out + " LIMIT 1";
    }
    return std::string(s);
}

std::string lowerQuotedIdentifiers(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\'') { i = skipLiteral(out, i) - 1; continue; }
        if (out[i] != '"') continue;
        size_t e = out.find('"', i + 1);
        if (e == std::string::npos) break;
        for (size_t k = i + 1; k < e; ++k) out[k] = lower(out[k]);
        i = e;
    }
    return out;
}


// --- DDL that SQLite and PostgreSQL write differently from Oracle ---

std::string trimmed(std::string_view s) {
    size_t b = skipBlanks(s, 0), e = s.size();
    while (e > b && (std::isspace(static_cast<unsigned char>(s[e - 1])) || s[e - 1] == ';')) --e;
    return std::string(s.substr(b, e - b));
}

// A name at i (a word, dotted or quoted parts); returns the index after it, i when there is none.
size_t skipName(std::string_view s, size_t i) {
    size_t j = i;
    while (j < s.size()) {
        if (s[j] == '"') {
            size_t e = s.find('"', j + 1);
            if (e == std::string_view::npos) return i;
            j = e + 1;
        } else if (isWord(s[j]) || s[j] == '.') {
            ++j;
        } else {
            break;
        }
    }
    return j;
}

// Splits at top-level commas (not inside parentheses or literals).
std::vector<std::string> splitTopLevel(std::string_view s) {
    std::vector<std::string> parts;
    int depth = 0;
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'') { i = skipLiteral(s, i) - 1; continue; }
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ',' && depth == 0) {
            parts.push_back(trimmed(s.substr(from, i - from)));
            from = i + 1;
        }
    }
    parts.push_back(trimmed(s.substr(from)));
    return parts;
}

// "( a, b )" at i: the inside, and true when nothing but blanks follows the closing parenthesis.
bool parenthesisedList(std::string_view s, size_t i, std::string& inside) {
    if (i >= s.size() || s[i] != '(') return false;
    size_t close = 0;
    if (countArguments(s, i, close) < 1) return false;
    if (!trimmed(s.substr(close + 1)).empty()) return false;
    inside = std::string(s.substr(i + 1, close - i - 1));
    return true;
}

// ALTER TABLE t ADD ( a ..., b ... )  ->  SQLite: one ALTER TABLE t ADD per column, run as one
// batch (the driver stops at the first failure and the transaction rolls back, so the columns are
// added all or none, as Oracle does); PostgreSQL: ALTER TABLE t ADD a ..., ADD b ...
// ALTER TABLE t MODIFY a type [, MODIFY b type] (or MODIFY ( a type, b type ))  ->  PostgreSQL:
// ALTER COLUMN a TYPE type, ...; SQLite keeps no column types to change, so the statement only
// proves that the table and the columns are there: SELECT a, b FROM t WHERE 1 = 0.
std::string rewriteAlter(std::string_view s, Target target) {
    size_t i = skipBlanks(s, 0);
    if (!startsWithWordAt(s, i, "alter")) return {};
    i = skipBlanks(s, i + 5);
    if (!startsWithWordAt(s, i, "table")) return {};
    size_t nameAt = skipBlanks(s, i + 5), nameEnd = skipName(s, nameAt);
    if (nameEnd == nameAt) return {};
    std::string table(s.substr(nameAt, nameEnd - nameAt));
    i = skipBlanks(s, nameEnd);
    std::string out;
    if (startsWithWordAt(s, i, "add")) {
        std::string inside;
        if (!parenthesisedList(s, skipBlanks(s, i + 3), inside)) return {};
        for (const std::string& col : splitTopLevel(inside)) {
            if (target == Target::SQLite) out += (out.empty() ? "" : "; ") + ("ALTER TABLE " + table + " ADD " + col);
            else out += (out.empty() ? "ALTER TABLE " + table + " ADD " : ", ADD ") + col;
        }
        return out;
    }
    if (!startsWithWordAt(s, i, "modify")) return {};
    std::vector<std::string> clauses;
    std::string inside;
    if (parenthesisedList(s, skipBlanks(s, i + 6), inside)) {
        clauses = splitTopLevel(inside);
    } else {
        for (std::string& c : splitTopLevel(s.substr(i))) {
            if (!startsWithWordAt(c, 0, "modify")) return {};
            clauses.push_back(trimmed(std::string_view(c).substr(6)));
        }
    }
    std::string cols;
    for (const std::string& c : clauses) {
        size_t e = skipName(c, 0);
        if (e == 0) return {};
        std::string col = c.substr(0, e), type = trimmed(std::string_view(c).substr(e));
        if (target == Target::SQLite) cols += (cols.empty() ? "" : ", ") + col;
        else out += (out.empty() ? "ALTER TABLE " + table + " " : ", ") + "ALTER COLUMN " + col + " TYPE " + type;
    }
    return target == Target::SQLite ? "SELECT " + cols + " FROM " + table + " WHERE 1 = 0" : out;
}

// CREATE [PUBLIC] SYNONYM s FOR t: neither target has synonyms. One that names its own table cannot
// exist beside it (the table already answers to that name), so nothing is done; another name
// becomes a view of the table.
std::string rewriteSynonym(std::string_view s) {
    size_t i = skipBlanks(s, 0);
    if (!startsWithWordAt(s, i, "create")) return {};
    i = skipBlanks(s, i + 6);
    if (startsWithWordAt(s, i, "public")) i = skipBlanks(s, i + 6);
    if (!startsWithWordAt(s, i, "synonym")) return {};
    size_t a = skipBlanks(s, i + 7), ae = skipName(s, a);
    size_t f = skipBlanks(s, ae);
    if (ae == a || !startsWithWordAt(s, f, "for")) return {};
    size_t b = skipBlanks(s, f + 3), be = skipName(s, b);
    if (be == b || !trimmed(s.substr(be)).empty()) return {};
    std::string syn(s.substr(a, ae - a)), table(s.substr(b, be - b));
    std::string ls, lt;
    for (char c : syn) ls += lower(c);
    for (char c : table) lt += lower(c);
    if (ls == lt) return "SELECT 1 WHERE 1 = 0";
    return "CREATE VIEW " + syn + " AS SELECT * FROM " + table;
}

// TRUNCATE TABLE t  ->  SQLite: DELETE FROM t (SQLite has no TRUNCATE; it empties the table the same way).
std::string rewriteTruncate(std::string_view s, Target target) {
    if (target != Target::SQLite) return {};
    size_t i = skipBlanks(s, 0);
    if (!startsWithWordAt(s, i, "truncate")) return {};
    i = skipBlanks(s, i + 8);
    if (!startsWithWordAt(s, i, "table")) return {};
    size_t a = skipBlanks(s, i + 5), e = skipName(s, a);
    if (e == a || !trimmed(s.substr(e)).empty()) return {};
    return "DELETE FROM " + std::string(s.substr(a, e - a));
}

std::string rewriteDdl(std::string_view s, Target target) {
    if (target != Target::SQLite && target != Target::PostgreSQL) return std::string(s);
    std::string r = rewriteAlter(s, target);
    if (r.empty()) r = rewriteSynonym(s);
    if (r.empty()) r = rewriteTruncate(s, target);
    return r.empty() ? std::string(s) : r;
}
} // namespace

Target targetFromDbmsName(std::string_view name) {
    std::string n;
    for (char c : name) n += lower(c);
    if (n.find("oracle") != std::string::npos) return Target::Oracle;
    if (n.find("sqlite") != std::string::npos) return Target::SQLite;
    if (n.find("postgres") != std::string::npos) return Target::PostgreSQL;
    return Target::Other;
}

const char* targetName(Target t) {
    switch (t) {
    case Target::Oracle: return "Oracle";
    case Target::SQLite: return "SQLite";
    case Target::PostgreSQL: return "PostgreSQL";
    default: return "Other";
    }
}

namespace {

// On PostgreSQL a quoted number as the default of COALESCE( :host, '0' ) makes the whole call text,
// which cannot be compared with a number as Oracle compares it; the bare number keeps it numeric.
std::string unquoteNumericDefaults(std::string_view s) {
    return rewriteOutsideLiterals(s, [](std::string_view s, size_t i, std::string& out) {
        if (!startsWithWordAt(s, i, "COALESCE")) return i;
        size_t p = skipBlanks(s, i + 8);
        size_t q = p < s.size() && s[p] == '(' ? skipBlanks(s, p + 1) : s.size();
        if (q >= s.size() || s[q] != ':') return i;
        size_t e = q + 1;
        while (e < s.size() && isWord(s[e])) ++e;
        size_t c = skipBlanks(s, e);
        size_t lit = c < s.size() && s[c] == ',' ? skipBlanks(s, c + 1) : s.size();
        size_t end = lit < s.size() && s[lit] == '\'' ? skipLiteral(s, lit) : s.size();
        std::string_view digits = end < s.size() ? s.substr(lit + 1, end - lit - 2) : std::string_view();
        bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch));
        });
        size_t close = number ? skipBlanks(s, end) : s.size();
        if (close >= s.size() || s[close] != ')') return i;
        out.append(s.substr(i, lit - i));
        out.append(digits);
        return end;
    });
}

} // namespace

std::string rewriteSql(std::string_view sql, Target target) {
    if (target == Target::Oracle) return std::string(sql);
    std::string s = replaceFunctions(rewriteDdl(sql, target));
    s = replaceRowNum(s);
    if (target == Target::PostgreSQL) s = unquoteNumericDefaults(lowerQuotedIdentifiers(s));
    return s;
}

std::string rewriteOutsideLiterals(std::string_view s, const LiteralStep& step) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\'') {
            size_t e = skipLiteral(s, i);
            out.append(s.substr(i, e - i));
            i = e;
            continue;
        }
        size_t next = step(s, i, out);
        if (next == i) out += s[i++];
        else i = next;
    }
    return out;
}

std::string replaceHostVariables(std::string_view s, std::vector<std::string>& names) {
    names.clear();
    return rewriteOutsideLiterals(s, [&](std::string_view s, size_t i, std::string& out) {
        if (s[i] != ':' || i + 1 >= s.size() || !(std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '_') ||
            (i > 0 && isWord(s[i - 1])))
            return i;
        size_t e = i + 1;
        while (e < s.size() && isWord(s[e])) ++e;
        names.emplace_back(s.substr(i + 1, e - i - 1));
        out += '?';
        return e;
    });
}

bool isDdl(std::string_view sql) {
    size_t i = skipBlanks(sql, 0);
    for (std::string_view w : {"create", "alter", "drop", "truncate", "grant", "revoke", "rename", "comment"})
        if (startsWithWordAt(sql, i, w)) return true;
    return false;
}

std::string quoteLiteral(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string quoteIdentifier(std::string_view name, Target target) {
    if (target == Target::Other) return std::string(name);
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        if (target == Target::Oracle) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (target == Target::PostgreSQL) out += lower(c);
        else out += c;
    }
    return out + "\"";
}

std::string mergeRowSql(Target target, std::string_view table, const std::vector<std::string>& columns,
                        const std::vector<bool>& key, std::vector<size_t>& params) {
    // Oracle reads the row from dual, each value typed as bound. Elsewhere each "?" stands where the
    // column it fills or meets gives it its type (a value of a VALUES row would be taken as text).
    bool oracle = target == Target::Oracle;
    std::string source, on, set, names, values;
    std::vector<size_t> onParams, setParams, all;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string& c = columns[i];
        std::string sep = i ? ", " : "";
        source += sep + "? " + c;
        names += sep + c;
        values += sep + (oracle ? "s." + c : "?");
        all.push_back(i);
        if (key[i]) {
            on += (on.empty() ? "" : " AND ") + ("d." + c + " = " + (oracle ? "s." + c : "?"));
            onParams.push_back(i);
        } else {
            set += (set.empty() ? "" : ", ") + (c + " = " + (oracle ? "s." + c : "?"));
            setParams.push_back(i);
        }
    }
    std::string sql = "MERGE INTO " + std::string(table) + " d USING ";
    sql += oracle ? "(SELECT " + source + " FROM dual) s" : "(VALUES (1)) s (one)";
    sql += " ON (" + on + ")";
    if (!set.empty()) sql += " WHEN MATCHED THEN UPDATE SET " + set;
    params = oracle ? all : onParams;
    if (!oracle) {
        params.insert(params.end(), setParams.begin(), setParams.end());
        params.insert(params.end(), all.begin(), all.end());
    }
    return sql + " WHEN NOT MATCHED THEN INSERT (" + names + ") VALUES (" + values + ")";
}

} // namespace rt
