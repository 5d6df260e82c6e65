#pragma once
// The Oracle forms the system's statements are written in, read so that a dialect that lacks them
// can write them its own way: functions it names otherwise, a first-row condition, quoted names, a
// list of columns added or changed at once, synonyms, TRUNCATE. Text inside literals is never touched.
// Pure, any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::oracle_forms {

// Nvl( a, b ) and two-argument IsNull( a, b ) as COALESCE( a, b ).
std::string coalesceForNvl(std::string_view sql);
// A "RowNum = 1" condition as LIMIT 1 at the end.
std::string limitForRowNum(std::string_view sql);
// Quoted names in lower case.
std::string lowerQuotedNames(std::string_view sql);
// COALESCE( :host, '0' ) as COALESCE( :host, 0 ): a quoted number as the default would make the
// whole call text where Oracle compares it as a number.
std::string unquoteNumericDefaults(std::string_view sql);

// ALTER TABLE t ADD ( a ..., b ... ): the table and each column's clause; false for another statement.
bool alterAdd(std::string_view sql, std::string& table, std::vector<std::string>& columns);
// ALTER TABLE t MODIFY a type [, MODIFY b type] or MODIFY ( a type, b type ): the table and each
// column with its type; false for another statement.
bool alterModify(std::string_view sql, std::string& table, std::vector<std::pair<std::string, std::string>>& columns);
// CREATE [PUBLIC] SYNONYM s FOR t, for a database without synonyms: one that names its own table
// cannot stand beside it (the table answers to that name already), so out does nothing; another
// name becomes a view of the table. false for another statement.
bool synonymAsView(std::string_view sql, std::string& out);
// TRUNCATE TABLE t: the table; false for another statement.
bool truncateTable(std::string_view sql, std::string& table);

} // namespace rt::oracle_forms
