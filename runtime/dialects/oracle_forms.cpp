/*
 * Recognises Oracle forms by scanning the text word by word, without a parser. Functions that
 * return a string give back the whole statement, unchanged where the form is absent. Those that
 * return bool match the statement from its start and hand its parts to the caller, who tries the
 * next form on false. Order matters between two of them: unquoteNumericDefaults looks for
 * COALESCE, so an Nvl must already have gone through coalesceForNvl. No state is kept between
 * calls.
 */
#include "runtime/dialects/oracle_forms.h"

#include <algorithm>
#include <cctype>

#include "runtime/db/sql_text.h"

namespace rt::oracle_forms {

using namespace rt::sql;

namespace {

// The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can be.
char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// ALTER TABLE t <verb> at the start of s: the table, and where the rest begins; false otherwise.
bool alterTable(std::string_view s, std::string_view verb, std::string& table, size_t& rest) {
    size_t i = skipBlanks(s, 0);
    if (!wordAt(s, i, "alter")) return false;
    i = skipBlanks(s, i + 5);
    if (!wordAt(s, i, "table")) return false;
    size_t nameAt = skipBlanks(s, i + 5), nameEnd = skipName(s, nameAt);
    if (nameEnd == nameAt) return false;
    i = skipBlanks(s, nameEnd);
    if (!wordAt(s, i, verb)) return false;
    // The outputs are written only after every check has passed; rest is the offset just past the
    // verb, which alterModify counts back from.
    table = std::string(s.substr(nameAt, nameEnd - nameAt));
    rest = i + verb.size();
    return true;
}

} // namespace

std::string coalesceForNvl(std::string_view sql) {
    return rewriteOutsideLiterals(sql, [](std::string_view s, size_t i, std::string& out) {
        for (std::string_view fn : {std::string_view("Nvl"), std::string_view("IsNull")}) {
            if (!wordAt(s, i, fn)) continue;
            size_t p = skipBlanks(s, i + fn.size());
            size_t close = 0;
            // IsNull counts only with two arguments; any other count is left as it stands.
            // Returning the parenthesis drops the blanks before it: "Nvl (a, b)" becomes
            // "COALESCE(a, b)".
            if (p < s.size() && s[p] == '(' && (fn == "Nvl" || countArguments(s, p, close) == 2)) {
                out += "COALESCE";
                return p;
            }
        }
        return i;
    });
}

// Finds "RowNum = 1" outside literals and removes it with its joining AND (or its WHERE).
std::string limitForRowNum(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        // skipLiteral gives the position past the closing quote; the -1 makes up for the loop's
        // ++i.
        if (s[i] == '\'') { i = skipLiteral(s, i) - 1; continue; }
        if (!wordAt(s, i, "RowNum")) continue;
        size_t p = skipBlanks(s, i + 6);
        if (p >= s.size() || s[p] != '=') continue;
        p = skipBlanks(s, p + 1);
        // A further word character means another number, so "RowNum = 10" is not taken for "RowNum
        // = 1".
        if (p >= s.size() || s[p] != '1' || (p + 1 < s.size() && isWordChar(s[p + 1]))) continue;
        size_t end = p + 1;
        std::string before(s.substr(0, i)), after(s.substr(end));
        // Trim a joining AND on either side, or the WHERE when the condition stood alone.
        auto rtrim = [](std::string& t) { while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back(); };
        auto endsWithWord = [](const std::string& t, std::string_view w) {
            if (t.size() < w.size()) return false;
            size_t st = t.size() - w.size();
            return wordAt(t, st, w);
        };
        rtrim(before);
        size_t a = skipBlanks(after, 0);
        // One joining word goes, and WHERE must be tried last: in "WHERE RowNum = 1 AND a = 2" the
        // AND after is removed and WHERE stays for a = 2.
        if (endsWithWord(before, "and")) {
            before.resize(before.size() - 3);
        } else if (wordAt(after, a, "and")) {
            after = after.substr(a + 3);
        } else if (endsWithWord(before, "where")) {
            before.resize(before.size() - 5);
        }
        rtrim(before);
        std::string rest = after;
        // A closing semicolon is dropped, since LIMIT 1 is appended behind this text and must stay
        // inside the statement.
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

// Changes letters in place, so positions hold. A doubled quote inside a name reads as two adjacent
// quoted names, both lowered; an unpaired quote ends the scan.
std::string lowerQuotedNames(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\'') { i = skipLiteral(out, i) - 1; continue; }
        if (out[i] != '"') continue;
        size_t e = out.find('"', i + 1);
        if (e == std::string::npos) break;
        for (size_t k = i + 1; k < e; ++k) out[k] = lowerChar(out[k]);
        i = e;
    }
    return out;
}

std::string unquoteNumericDefaults(std::string_view sql) {
    return rewriteOutsideLiterals(sql, [](std::string_view s, size_t i, std::string& out) {
        if (!wordAt(s, i, "COALESCE")) return i;
        size_t p = skipBlanks(s, i + 8);
        size_t q = p < s.size() && s[p] == '(' ? skipBlanks(s, p + 1) : s.size();
        if (q >= s.size() || s[q] != ':') return i;
        size_t e = q + 1;
        while (e < s.size() && isWordChar(s[e])) ++e;
        size_t c = skipBlanks(s, e);
        size_t lit = c < s.size() && s[c] == ',' ? skipBlanks(s, c + 1) : s.size();
        size_t end = lit < s.size() && s[lit] == '\'' ? skipLiteral(s, lit) : s.size();
        // end lies past the closing quote, so two quotes come off the length: for '15' at lit =
        // 20, end is 24 and 24 - 20 - 2 = 2 digits.
        std::string_view digits = end < s.size() ? s.substr(lit + 1, end - lit - 2) : std::string_view();
        // Digits alone qualify: '-1', '1.5' and an empty literal keep their quotes.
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

// Only the parenthesised list is taken. table may already be set when this returns false, so read
// it only after true.
bool alterAdd(std::string_view s, std::string& table, std::vector<std::string>& columns) {
    size_t rest = 0;
    std::string inside;
    if (!alterTable(s, "add", table, rest) || !parenthesisedList(s, skipBlanks(s, rest), inside)) return false;
    columns = splitTopLevel(inside);
    return true;
}

bool alterModify(std::string_view s, std::string& table, std::vector<std::pair<std::string, std::string>>& columns) {
    size_t rest = 0;
    if (!alterTable(s, "modify", table, rest)) return false;
    std::vector<std::string> clauses;
    std::string inside;
    if (parenthesisedList(s, skipBlanks(s, rest), inside)) {
        clauses = splitTopLevel(inside);
    } else {
        // Steps back over the six letters of "modify" so that each piece starts with the verb:
        // "MODIFY a T1, MODIFY b T2" gives "a T1" and "b T2", while a piece without it fails the
        // match.
        for (std::string& c : splitTopLevel(s.substr(rest - 6))) {
            if (!wordAt(c, 0, "modify")) return false;
            clauses.push_back(trimmed(std::string_view(c).substr(6)));
        }
    }
    columns.clear();
    for (const std::string& c : clauses) {
        size_t e = skipName(c, 0);
        // A clause that does not begin with a name rejects the whole statement; columns may by
        // then hold earlier entries.
        if (e == 0) return false;
        columns.emplace_back(c.substr(0, e), trimmed(std::string_view(c).substr(e)));
    }
    return true;
}

bool synonymAsView(std::string_view s, std::string& out) {
    size_t i = skipBlanks(s, 0);
    if (!wordAt(s, i, "create")) return false;
    i = skipBlanks(s, i + 6);
    if (wordAt(s, i, "public")) i = skipBlanks(s, i + 6);
    if (!wordAt(s, i, "synonym")) return false;
    size_t a = skipBlanks(s, i + 7), ae = skipName(s, a);
    size_t f = skipBlanks(s, ae);
    if (ae == a || !wordAt(s, f, "for")) return false;
    size_t b = skipBlanks(s, f + 3), be = skipName(s, b);
    // Text left after the table's name means a form not handled here, so nothing is written to
    // out.
    if (be == b || !trimmed(s.substr(be)).empty()) return false;
    std::string syn(s.substr(a, ae - a)), table(s.substr(b, be - b));
    std::string ls, lt;
    for (char c : syn) ls += lowerChar(c);
    for (char c : table) lt += lowerChar(c);
    // Names are compared without regard to case but written into the view as given. The SELECT for
    // equal names returns no row and changes nothing.
    out = ls == lt ? "SELECT 1 WHERE 1 = 0" : "CREATE VIEW " + syn + " AS SELECT * FROM " + table;
    return true;
}

bool truncateTable(std::string_view s, std::string& table) {
    size_t i = skipBlanks(s, 0);
    if (!wordAt(s, i, "truncate")) return false;
    i = skipBlanks(s, i + 8);
    if (!wordAt(s, i, "table")) return false;
    size_t a = skipBlanks(s, i + 5), e = skipName(s, a);
    // The name must end the statement: "TRUNCATE TABLE t CASCADE" returns false and leaves table
    // untouched.
    if (e == a || !trimmed(s.substr(e)).empty()) return false;
    table = std::string(s.substr(a, e - a));
    return true;
}

} // namespace rt::oracle_forms
