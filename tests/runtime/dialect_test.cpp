/*
 * Compares, as plain text and without opening a database, the SQL that each dialect and the text
 * helpers produce. Most tests walk a table of cases that pair a dialect with an input and the
 * exact output wanted, so a change in spacing or letter case fails as surely as a change in
 * meaning. The dialects are shared objects reached through accessor functions, and the tests keep
 * references to them. Statements a dialect takes as they stand are in the tables too, to show that
 * rewriting leaves them alone.
 */
#include <gtest/gtest.h>

#include "runtime/db/sql_text.h"
#include "runtime/dialects/dialect.h"

// RowNum = 1 turns into a LIMIT 1 at the end and takes the "and" beside it along, whether it stood
// first or last in the condition. Text inside single quotes stays as it is, and IsNull becomes
// COALESCE only with two arguments: the comma in IsNull(f(a, c)) belongs to the inner call. For
// PostgreSQL the '0' beside a host variable loses its quotes, since two untyped arguments would
// resolve to text, which it does not compare with a number; beside a column, or as '%', the
// default keeps them.
TEST(Dialect, RewritesEachConstructItLacks) {
    struct Case {
        const rt::Dialect& dialect;
        const char* in;
        const char* out;
    } cases[] = {
        {rt::oracleDialect(), "SELECT Nvl(a, 0) FROM t WHERE RowNum = 1", "SELECT Nvl(a, 0) FROM t WHERE RowNum = 1"},
        {rt::sqliteDialect(), "SELECT Nvl( a, 0 ) FROM t", "SELECT COALESCE( a, 0 ) FROM t"},
        {rt::sqliteDialect(), "SELECT NVL(a,'x') FROM t", "SELECT COALESCE(a,'x') FROM t"},
        {rt::sqliteDialect(), "SELECT IsNull(a, b) FROM t", "SELECT COALESCE(a, b) FROM t"},
        {rt::sqliteDialect(), "SELECT IsNull(f(a, c)) FROM t", "SELECT IsNull(f(a, c)) FROM t"},
        {rt::sqliteDialect(), "SELECT 'Nvl(x)' FROM t", "SELECT 'Nvl(x)' FROM t"},
        {rt::sqliteDialect(), "SELECT a FROM t WHERE RowNum = 1", "SELECT a FROM t LIMIT 1"},
        {rt::sqliteDialect(), "SELECT a FROM t WHERE b = 2 and RowNum =1", "SELECT a FROM t WHERE b = 2 LIMIT 1"},
        {rt::postgresDialect(), "SELECT a FROM t WHERE RowNum = 1 AND b = 2", "SELECT a FROM t WHERE b = 2 LIMIT 1"},
        {rt::postgresDialect(), "SELECT \"KOREL_BLOCK\".\"INITYEAR\" FROM \"KOREL_BLOCK\"",
         "SELECT \"korel_block\".\"inityear\" FROM \"korel_block\""},
        {rt::sqliteDialect(), "SELECT \"KOREL_BLOCK\".\"INITYEAR\" FROM t", "SELECT \"KOREL_BLOCK\".\"INITYEAR\" FROM t"},
        {rt::postgresDialect(), "SELECT 'A\"B' FROM t", "SELECT 'A\"B' FROM t"},
        {rt::postgresDialect(), "WHERE CASTEID = Nvl( :TCasteId, '0' )", "WHERE CASTEID = COALESCE( :TCasteId, 0 )"},
        {rt::postgresDialect(), "WHERE a like Nvl( :TDistCd, '%' )", "WHERE a like COALESCE( :TDistCd, '%' )"},
        {rt::postgresDialect(), "WHERE a = Nvl( b, '0' )", "WHERE a = COALESCE( b, '0' )"},
        {rt::sqliteDialect(), "WHERE CASTEID = Nvl( :TCasteId, '0' )", "WHERE CASTEID = COALESCE( :TCasteId, '0' )"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after one fails, and the printed
    // input tells which case it was.
    for (const auto& c : cases) EXPECT_EQ(c.dialect.rewrite(c.in), c.out) << c.in;
}

// Placeholders are bound by position, so the names must come back one for each ?, in the order of
// the text.
TEST(Dialect, HostVariablesBecomePlaceholdersOutsideLiterals) {
    std::vector<std::string> names;
    EXPECT_EQ(rt::sql::replaceHostVariables("a = :TYear and b like Nvl( :TDistCd, '%:x' ) and c = :TYear", names),
              "a = ? and b like Nvl( ?, '%:x' ) and c = ?");
    // TYear is listed twice because it occurs twice, giving three names for three placeholders;
    // the :x inside '%:x' is literal text and adds none.
    EXPECT_EQ(names, (std::vector<std::string>{"TYear", "TDistCd", "TYear"}));
}

// Addresses are compared, so each accessor has to return the same object at every call; an equal
// copy would fail.
TEST(Dialect, IsReadFromTheDriversName) {
    EXPECT_EQ(&rt::dialectOfDbms("SQLite"), &rt::sqliteDialect());
    EXPECT_EQ(&rt::dialectOfDbms("PostgreSQL"), &rt::postgresDialect());
    EXPECT_EQ(&rt::dialectOfDbms("Oracle"), &rt::oracleDialect());
    // A name without a dialect of its own falls back to the generic one instead of failing.
    EXPECT_EQ(&rt::dialectOfDbms("Informix"), &rt::genericDialect());
}

TEST(Dialect, LiteralsAreQuotedAndDdlIsRecognised) {
    EXPECT_EQ(rt::sql::quoteLiteral("O'Neil"), "'O''Neil'");
    EXPECT_TRUE(rt::sql::isDdl("  create table x (a int)"));
    EXPECT_TRUE(rt::sql::isDdl("ALTER TABLE x ADD y INT"));
    // The word that opens the statement decides: "created" further on must not make an INSERT
    // count as DDL.
    EXPECT_FALSE(rt::sql::isDdl("INSERT INTO created VALUES (1)"));
}

// SQLite adds one column per ALTER TABLE, so a list becomes several statements joined by
// semicolons, while PostgreSQL takes several ADD clauses in one. The split must ignore commas
// inside parentheses, or Numeric(2,0) would be cut in two. SQLite cannot change a column's type,
// so MODIFY becomes a SELECT that returns no rows yet still fails if the table or a column is
// missing.
TEST(Dialect, RewritesTheDdlOfTheIntermediateDatabase) {
    struct Case {
        const rt::Dialect& dialect;
        const char* in;
        const char* out;
    } cases[] = {
        {rt::oracleDialect(), " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )",
         " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )"},
        {rt::sqliteDialect(), " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )",
         "ALTER TABLE T ADD A Numeric(2,0) DEFAULT 0; ALTER TABLE T ADD B Numeric(3)"},
        {rt::sqliteDialect(), " Alter Table T Add( A Numeric(1,0) DEFAULT 2 )", "ALTER TABLE T ADD A Numeric(1,0) DEFAULT 2"},
        {rt::postgresDialect(), " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )",
         "ALTER TABLE T ADD A Numeric(2,0) DEFAULT 0, ADD B Numeric(3)"},
        {rt::sqliteDialect(), "ALTER TABLE T ADD C INT", "ALTER TABLE T ADD C INT"},
        {rt::sqliteDialect(), " Alter Table T Modify B Numeric( 6, 0 ) ", "SELECT B FROM T WHERE 1 = 0"},
        {rt::sqliteDialect(), "ALTER TABLE T MODIFY a numeric(6,0), MODIFY b numeric(6,0)", "SELECT a, b FROM T WHERE 1 = 0"},
        {rt::sqliteDialect(), "ALTER TABLE T MODIFY ( a numeric(6,0), b CHAR(2) )", "SELECT a, b FROM T WHERE 1 = 0"},
        {rt::postgresDialect(), "ALTER TABLE T MODIFY a numeric(6,0), MODIFY b numeric(6,0)",
         "ALTER TABLE T ALTER COLUMN a TYPE numeric(6,0), ALTER COLUMN b TYPE numeric(6,0)"},
        {rt::sqliteDialect(), " CREATE PUBLIC SYNONYM KOREL_X_All FOR KOREL_X_ALL ", "SELECT 1 WHERE 1 = 0"},
        {rt::postgresDialect(), " Create Public Synonym KOREL_X For KOREL_X", "SELECT 1 WHERE 1 = 0"},
        {rt::sqliteDialect(), "Create Synonym S For T", "CREATE VIEW S AS SELECT * FROM T"},
        {rt::oracleDialect(), " Create Public Synonym KOREL_X For KOREL_X", " Create Public Synonym KOREL_X For KOREL_X"},
        {rt::sqliteDialect(), "SELECT 'ALTER TABLE T ADD ( A, B )' FROM t", "SELECT 'ALTER TABLE T ADD ( A, B )' FROM t"},
        {rt::sqliteDialect(), "Truncate Table Korel_District", "DELETE FROM Korel_District"},
        {rt::sqliteDialect(), " TRUNCATE TABLE Korel_Population_2k6 ", "DELETE FROM Korel_Population_2k6"},
        {rt::postgresDialect(), "Truncate Table Korel_District", "Truncate Table Korel_District"},
        {rt::oracleDialect(), "Truncate Table Korel_District", "Truncate Table Korel_District"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.dialect.rewrite(c.in), c.out) << c.in;
}

// A quoted name is matched by exact case, so it must first be folded as the server folds unquoted
// names: lower for PostgreSQL, upper for Oracle. The generic dialect leaves the name bare, and a
// quote inside a name is doubled.
TEST(Dialect, IdentifiersAreQuotedInTheCaseItStores) {
    struct Case {
        const rt::Dialect& dialect;
        const char* in;
        const char* out;
    } cases[] = {
        {rt::sqliteDialect(), "KOREL_BLOCK", "\"KOREL_BLOCK\""},
        {rt::postgresDialect(), "KOREL_BLOCK", "\"korel_block\""},
        {rt::oracleDialect(), "korel_block", "\"KOREL_BLOCK\""},
        {rt::genericDialect(), "korel_block", "korel_block"},
        {rt::sqliteDialect(), "a\"b", "\"a\"\"b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.dialect.quoteIdentifier(c.in), c.out) << c.in;
}

TEST(Dialect, UpsertOfOneRowByKeyIsAMergeInItsOwnWords) {
    // The column names arrive already quoted where the dialect needs it, and key runs parallel to
    // columns, one flag for each. params holds, for each ? in the statement, the index of the
    // column whose value is bound there.
    struct Case {
        const rt::Dialect& dialect;
        std::vector<std::string> columns;
        std::vector<bool> key;
        std::string sql;
        std::vector<size_t> params;
    } cases[] = {
        {rt::oracleDialect(), {"\"SCHCD\"", "\"AC_YEAR\"", "\"C1_B\""}, {true, true, false},
         "MERGE INTO \"KOREL_X\" d USING (SELECT ? \"SCHCD\", ? \"AC_YEAR\", ? \"C1_B\" FROM dual) s "
         "ON (d.\"SCHCD\" = s.\"SCHCD\" AND d.\"AC_YEAR\" = s.\"AC_YEAR\") "
         "WHEN MATCHED THEN UPDATE SET \"C1_B\" = s.\"C1_B\" "
         "WHEN NOT MATCHED THEN INSERT (\"SCHCD\", \"AC_YEAR\", \"C1_B\") VALUES (s.\"SCHCD\", s.\"AC_YEAR\", s.\"C1_B\")",
         {0, 1, 2}},
        // Key columns only: nothing to update.
        {rt::oracleDialect(), {"\"SCHCD\""}, {true},
         "MERGE INTO \"KOREL_X\" d USING (SELECT ? \"SCHCD\" FROM dual) s ON (d.\"SCHCD\" = s.\"SCHCD\") "
         "WHEN NOT MATCHED THEN INSERT (\"SCHCD\") VALUES (s.\"SCHCD\")",
         {0}},
        // A key that is not the first column: the key's value goes first, then the rest, then the row.
        {rt::genericDialect(), {"N", "SCHCD", "C1_B"}, {false, true, false},
         "MERGE INTO \"KOREL_X\" d USING (VALUES (1)) s (one) ON (d.SCHCD = ?) "
         "WHEN MATCHED THEN UPDATE SET N = ?, C1_B = ? WHEN NOT MATCHED THEN INSERT (N, SCHCD, C1_B) VALUES (?, ?, ?)",
         {1, 0, 2, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        // A fresh list for each case keeps the indexes of the one before out of the comparison.
        std::vector<size_t> params;
        EXPECT_EQ(c.dialect.mergeRow("\"KOREL_X\"", c.columns, c.key, params), c.sql) << c.dialect.name();
        // The order matters as much as the SQL: in the generic case column 1 is the key, so 1
        // serves the ON clause, 0 and 2 the update, and 0, 1, 2 the insert, six values for three
        // columns. Oracle names each value once in its USING row and needs only three.
        EXPECT_EQ(params, c.params) << c.dialect.name();
    }
}
