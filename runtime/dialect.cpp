/*
 * Rewrites SQL in Oracle's words for other databases by scanning its text, with no parse tree.
 * rewriteSql runs up to three passes in a row, each working on the string the one before returned,
 * for a target such as targetFromDbmsName derives from a server's name. The passes and
 * replaceHostVariables step over single-quoted literals through skipLiteral, so words, colons and
 * double quotes inside a text value stay as they are. No state is kept between calls.
 */
#include "dialect.h"

#include <algorithm>
#include <cctype>

namespace rt {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
// The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can be.
bool isWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }

// Both neighbours are checked, so RowNum is found in "(RowNum=1" but not in "MyRowNum" or
// "RowNum2"; the length test comes first to keep s[i + k] in range.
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
            // A doubled quote belongs to the text: for 'a''b' the scan passes over index 3 and
            // returns 6.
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
    // args starts at 1 and grows with each comma at depth 1, so f(a, g(b, c)) gives 2, and an
    // empty f() gives 1.
    int depth = 0, args = 1;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        // The - 1 makes up for the loop's ++i, which then lands just after the literal.
        if (c == '\'') { i = skipLiteral(s, i) - 1; continue; }
        if (c == '(') ++depth;
        else if (c == ')') {
            if (--depth == 0) { close = i; return args; }
        } else if (c == ',' && depth == 1) ++args;
    }
    return -1;
}

std::string replaceFunctions(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\'') {
            size_t e = skipLiteral(s, i);
            out.append(s.substr(i, e - i));
            i = e;
            continue;
        }
        for (std::string_view fn : {std::string_view("Nvl"), std::string_view("IsNull")}) {
            if (startsWithWordAt(s, i, fn)) {
                size_t p = skipBlanks(s, i + fn.size());
                size_t close = 0;
                if (p < s.size() && s[p] == '(' && (fn == "Nvl" || countArguments(s, p, close) == 2)) {
                    out += "COALESCE";
                    // Going on from the parenthesis lets calls nested in the arguments be renamed
                    // too: Nvl (a, Nvl(b, 0)) becomes COALESCE(a, COALESCE(b, 0)).
                    i = p;
                    goto next;
                }
            }
        }
        out += c;
        ++i;
    next:;
    }
    return out;
}

// Finds "RowNum = 1" outside literals and removes it with its joining AND (or its WHERE).
std::string replaceRowNum(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\'') { i = skipLiteral(s, i) - 1; continue; }
        if (!startsWithWordAt(s, i, "RowNum")) continue;
        size_t p = skipBlanks(s, i + 6);
        if (p >= s.size() || s[p] != '=') continue;
        p = skipBlanks(s, p + 1);
        // A word character after the 1 rules out values such as 10; the test for '=' has already
        // left RowNum <= 1 as written.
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
        // One joining word goes at most, an AND before the condition first. In "where RowNum = 1
        // and b = 2" there is none before, so the AND after it is cut and "where b = 2" remains.
        if (endsWithWord(before, "and")) {
            before.resize(before.size() - 3);
        } else if (startsWithWordAt(after, a, "and")) {
            after = after.substr(a + 3);
        } else if (endsWithWord(before, "where")) {
            before.resize(before.size() - 5);
        }
        rtrim(before);
        std::string rest = after;
        // A closing semicolon has to go, or LIMIT 1 would land after the end of the statement.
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

// PostgreSQL folds unquoted names to lower case, so a quoted name must be lowered to meet the same
// table or column. Lengths don't change, which allows the work in place; an unclosed quote ends
// the pass with the rest untouched.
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

// For PostgreSQL, select Nvl("A", 0) from t where RowNum = 1 becomes select COALESCE("a", 0) from
// t LIMIT 1.
std::string rewriteSql(std::string_view sql, Target target) {
    if (target == Target::Oracle) return std::string(sql);
    std::string s = replaceFunctions(sql);
    s = replaceRowNum(s);
    if (target == Target::PostgreSQL) s = lowerQuotedIdentifiers(s);
    return s;
}

std::string replaceHostVariables(std::string_view s, std::vector<std::string>& names) {
    std::string out;
    names.clear();
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\'') {
            size_t e = skipLiteral(s, i);
            out.append(s.substr(i, e - i));
            i = e;
            continue;
        }
        // A name must start with a letter or '_' and the colon must not follow a word character,
        // so 12:30 and a:b stay as written. The name is stored without its colon.
        if (c == ':' && i + 1 < s.size() && (std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '_') &&
            (i == 0 || !isWord(s[i - 1]))) {
            size_t e = i + 1;
            while (e < s.size() && isWord(s[e])) ++e;
            names.emplace_back(s.substr(i + 1, e - i - 1));
            out += '?';
            i = e;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool isDdl(std::string_view sql) {
    // Just the first word after leading blanks decides, and it must be whole: "drop table t" is
    // DDL, "insert into drop_log" is not.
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

} // namespace rt
