/*
 * Scans SQL text by character position, without a full parser, so that statements can be split,
 * measured or rewritten. The skipping functions take an index and return the one to go on from.
 * Where commas, brackets or colons matter, single-quoted literals are stepped over whole, so that
 * those inside them count for nothing.
 */
#include "runtime/db/sql_text.h"

#include <cctype>

namespace rt::sql {
namespace {

char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

} // namespace

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }

// Whole words only: "drop" is found at 0 in "DROP TABLE t" but not in "dropped", nor at 2 in
// "x_drop".
bool wordAt(std::string_view s, size_t i, std::string_view word) {
    if (i + word.size() > s.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (lowerChar(s[i + k]) != lowerChar(word[k])) return false;
    if (i > 0 && isWordChar(s[i - 1])) return false;
    return i + word.size() == s.size() || !isWordChar(s[i + word.size()]);
}

// i must be at the opening quote. In 'it''s' the doubled quote is stepped over as a pair, so the
// result is 7, just past the last quote.
size_t skipLiteral(std::string_view s, size_t i) {
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

size_t skipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// open must be at the bracket. Commas count at depth 1 only, so (a, f(b, c)) gives 2; () still
// gives 1. When the bracket is never closed the result is -1 and close keeps its value.
int countArguments(std::string_view s, size_t open, size_t& close) {
    int depth = 0, args = 1;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'') {
            // One back, since the loop's ++i then lands just past the literal.
            i = skipLiteral(s, i) - 1;
            continue;
        }
        if (c == '(') ++depth;
        else if (c == ')') {
            if (--depth == 0) {
                close = i;
                return args;
            }
        } else if (c == ',' && depth == 1) ++args;
    }
    return -1;
}

std::string trimmed(std::string_view s) {
    size_t b = skipBlanks(s, 0), e = s.size();
    while (e > b && (std::isspace(static_cast<unsigned char>(s[e - 1])) || s[e - 1] == ';')) --e;
    return std::string(s.substr(b, e - b));
}

size_t skipName(std::string_view s, size_t i) {
    size_t j = i;
    while (j < s.size()) {
        if (s[j] == '"') {
            size_t e = s.find('"', j + 1);
            // An unclosed quote returns the start, the same answer as when no name is there.
            if (e == std::string_view::npos) return i;
            j = e + 1;
        } else if (isWordChar(s[j]) || s[j] == '.') {
            ++j;
        } else {
            break;
        }
    }
    return j;
}

std::vector<std::string> splitTopLevel(std::string_view s) {
    std::vector<std::string> parts;
    int depth = 0;
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'') {
            i = skipLiteral(s, i) - 1;
            continue;
        }
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ',' && depth == 0) {
            parts.push_back(trimmed(s.substr(from, i - from)));
            from = i + 1;
        }
    }
    // The last part has no comma after it; empty text thus gives one empty part rather than none.
    parts.push_back(trimmed(s.substr(from)));
    return parts;
}

bool parenthesisedList(std::string_view s, size_t i, std::string& inside) {
    if (i >= s.size() || s[i] != '(') return false;
    size_t close = 0;
    if (countArguments(s, i, close) < 1) return false;
    if (!trimmed(s.substr(close + 1)).empty()) return false;
    inside = std::string(s.substr(i + 1, close - i - 1));
    return true;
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

std::string replaceHostVariables(std::string_view sql, std::vector<std::string>& names) {
    names.clear();
    return rewriteOutsideLiterals(sql, [&](std::string_view s, size_t i, std::string& out) {
        // A name must start with a letter or underscore and its colon must not follow a word
        // character, so 12:30 and a:b stay as they are, while :Id becomes ? and names gains Id.
        if (s[i] != ':' || i + 1 >= s.size() || !(std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '_') ||
            (i > 0 && isWordChar(s[i - 1])))
            return i;
        size_t e = i + 1;
        while (e < s.size() && isWordChar(s[e])) ++e;
        names.emplace_back(s.substr(i + 1, e - i - 1));
        out += '?';
        return e;
    });
}

bool isDdl(std::string_view sql) {
    size_t i = skipBlanks(sql, 0);
    for (std::string_view w : {"create", "alter", "drop", "truncate", "grant", "revoke", "rename", "comment"})
        if (wordAt(sql, i, w)) return true;
    return false;
}

std::string quoteLiteral(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        // it's becomes 'it''s', which skipLiteral steps over as one literal.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

} // namespace rt::sql
