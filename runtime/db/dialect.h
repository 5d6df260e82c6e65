#pragma once
// The SQL dialects the system meets. Statements are written for the state's Oracle server; each
// target that lacks a construct gets it rewritten here, in one place. Pure functions, any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class Target { Oracle, SQLite, PostgreSQL, Other };

// The target named by SQLGetInfo(SQL_DBMS_NAME): "Oracle", "SQLite", "PostgreSQL"...
Target targetFromDbmsName(std::string_view dbmsName);
const char* targetName(Target t);

// Rewrites an Oracle-dialect statement for the target:
//  - Nvl( a, b ) and two-argument IsNull( a, b )  -> COALESCE( a, b )
//  - a "RowNum = 1" condition                        -> LIMIT 1 at the end (SQLite, PostgreSQL)
//  - quoted upper-case identifiers "KOREL_X"         -> "korel_x" (PostgreSQL folds to lower case)
//  - COALESCE( :host, '0' )                         -> COALESCE( :host, 0 ) (PostgreSQL: keeps it a number)
//  - TRUNCATE TABLE t                               -> DELETE FROM t (SQLite)
// Text inside single-quoted literals is never touched.
std::string rewriteSql(std::string_view sql, Target target);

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

// A table or column name as the target reads it whatever its letter case: quoted in upper case
// for Oracle, in lower case for PostgreSQL, as written for SQLite (which ignores case); left bare
// for any other target.
std::string quoteIdentifier(std::string_view name, Target target);

// The upsert of one row by its key columns (names as the target reads them; key[i] marks a key
// column): the row whose key is there is updated, else the row inserted. params receives, for each
// "?" in order, the column whose value it takes.
//  - Oracle: MERGE INTO t d USING (SELECT ? c1, ? c2 FROM dual) s ON (d.c1 = s.c1)
//            WHEN MATCHED THEN UPDATE SET c2 = s.c2 WHEN NOT MATCHED THEN INSERT (c1, c2) VALUES (s.c1, s.c2)
//  - any other target, in the standard's words, each "?" where its column types it:
//            MERGE INTO t d USING (VALUES (1)) s (one) ON (d.c1 = ?)
//            WHEN MATCHED THEN UPDATE SET c2 = ? WHEN NOT MATCHED THEN INSERT (c1, c2) VALUES (?, ?)
// A table of key columns only has no WHEN MATCHED clause.
std::string mergeRowSql(Target target, std::string_view table, const std::vector<std::string>& columns,
                        const std::vector<bool>& key, std::vector<size_t>& params);

} // namespace rt
