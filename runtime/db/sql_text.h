#pragma once
// SQL text read as text, whatever database it is for: literals kept whole, words and names found,
// host variables made placeholders. The dialects build their rewrites on these. Pure, any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::sql {

// Copies sql with its single-quoted literals whole (an unclosed one runs to the end). At each
// place outside a literal, step may append a replacement to out and return the place to go on
// from; returning i itself copies that character as it is.
using LiteralStep = std::function<size_t(std::string_view sql, size_t i, std::string& out)>;
std::string rewriteOutsideLiterals(std::string_view sql, const LiteralStep& step);

// Replaces each host variable ":Name" outside literals by "?" and returns the names in order of
// appearance (a name used twice appears twice).
std::string replaceHostVariables(std::string_view sql, std::vector<std::string>& names);

// True for CREATE, ALTER, DROP, TRUNCATE, GRANT...: statements Oracle commits on its own.
bool isDdl(std::string_view sql);

// Wraps a value as an SQL string literal, doubling its quotes.
std::string quoteLiteral(std::string_view value);

// --- the scanner the rewrites are made of ---

bool isWordChar(char c); // a letter, a digit, '_', '$' or '#'
// Whether word (any case) stands at i as a whole word.
bool wordAt(std::string_view s, size_t i, std::string_view word);
// The index after the literal that begins at i (s[i] == '\'').
size_t skipLiteral(std::string_view s, size_t i);
size_t skipBlanks(std::string_view s, size_t i);
// The index after a name at i (a word, dotted or quoted parts); i when there is none.
size_t skipName(std::string_view s, size_t i);
// The number of top-level arguments of the call whose '(' is at open, close set to its ')'; -1
// when it is not closed.
int countArguments(std::string_view s, size_t open, size_t& close);
// s without the blanks around it and a closing ';'.
std::string trimmed(std::string_view s);
// Split at the commas outside parentheses and literals, each part trimmed.
std::vector<std::string> splitTopLevel(std::string_view s);
// "( a, b )" at i, nothing but blanks after it: inside receives "a, b".
bool parenthesisedList(std::string_view s, size_t i, std::string& inside);

} // namespace rt::sql
