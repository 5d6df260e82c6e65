#include <gtest/gtest.h>

#include "runtime/db/dialect.h"

using rt::Target;

TEST(Dialect, RewritesEachConstructTheTargetLacks) {
    struct Case {
        Target target;
        const char* in;
        const char* out;
    } cases[] = {
        {Target::Oracle, "SELECT Nvl(a, 0) FROM t WHERE RowNum = 1", "SELECT Nvl(a, 0) FROM t WHERE RowNum = 1"},
        {Target::SQLite, "SELECT Nvl( a, 0 ) FROM t", "SELECT COALESCE( a, 0 ) FROM t"},
        {Target::SQLite, "SELECT NVL(a,'x') FROM t", "SELECT COALESCE(a,'x') FROM t"},
        {Target::SQLite, "SELECT IsNull(a, b) FROM t", "SELECT COALESCE(a, b) FROM t"},
        {Target::SQLite, "SELECT IsNull(f(a, c)) FROM t", "SELECT IsNull(f(a, c)) FROM t"},
        {Target::SQLite, "SELECT 'Nvl(x)' FROM t", "SELECT 'Nvl(x)' FROM t"},
        {Target::SQLite, "SELECT a FROM t WHERE RowNum = 1", "SELECT a FROM t LIMIT 1"},
        {Target::SQLite, "SELECT a FROM t WHERE b = 2 and RowNum =1", "SELECT a FROM t WHERE b = 2 LIMIT 1"},
        {Target::PostgreSQL, "SELECT a FROM t WHERE RowNum = 1 AND b = 2", "SELECT a FROM t WHERE b = 2 LIMIT 1"},
        {Target::PostgreSQL, "SELECT \"KOREL_BLOCK\".\"INITYEAR\" FROM \"KOREL_BLOCK\"",
         "SELECT \"korel_block\".\"inityear\" FROM \"korel_block\""},
        {Target::SQLite, "SELECT \"KOREL_BLOCK\".\"INITYEAR\" FROM t", "SELECT \"KOREL_BLOCK\".\"INITYEAR\" FROM t"},
        {Target::PostgreSQL, "SELECT 'A\"B' FROM t", "SELECT 'A\"B' FROM t"},
        {Target::PostgreSQL, "WHERE CASTEID = Nvl( :TCasteId, '0' )", "WHERE CASTEID = COALESCE( :TCasteId, 0 )"},
        {Target::PostgreSQL, "WHERE a like Nvl( :TDistCd, '%' )", "WHERE a like COALESCE( :TDistCd, '%' )"},
        {Target::PostgreSQL, "WHERE a = Nvl( b, '0' )", "WHERE a = COALESCE( b, '0' )"},
        {Target::SQLite, "WHERE CASTEID = Nvl( :TCasteId, '0' )", "WHERE CASTEID = COALESCE( :TCasteId, '0' )"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::rewriteSql(c.in, c.target), c.out) << c.in;
}

TEST(Dialect, HostVariablesBecomePlaceholdersOutsideLiterals) {
    std::vector<std::string> names;
    EXPECT_EQ(rt::replaceHostVariables("a = :TYear and b like Nvl( :TDistCd, '%:x' ) and c = :TYear", names),
              "a = ? and b like Nvl( ?, '%:x' ) and c = ?");
    EXPECT_EQ(names, (std::vector<std::string>{"TYear", "TDistCd", "TYear"}));
}

TEST(Dialect, TargetIsReadFromTheDriversName) {
    EXPECT_EQ(rt::targetFromDbmsName("SQLite"), Target::SQLite);
    EXPECT_EQ(rt::targetFromDbmsName("PostgreSQL"), Target::PostgreSQL);
    EXPECT_EQ(rt::targetFromDbmsName("Oracle"), Target::Oracle);
    EXPECT_EQ(rt::targetFromDbmsName("Informix"), Target::Other);
}

TEST(Dialect, LiteralsAreQuotedAndDdlIsRecognised) {
    EXPECT_EQ(rt::quoteLiteral("O'Neil"), "'O''Neil'");
    EXPECT_TRUE(rt::isDdl("  create table x (a int)"));
    EXPECT_TRUE(rt::isDdl("ALTER TABLE x ADD y INT"));
    EXPECT_FALSE(rt::isDdl("INSERT INTO created VALUES (1)"));
}

TEST(Dialect, RewritesTheDdlOfTheIntermediateDatabase) {
    struct Case {
        Target target;
        const char* in;
        const char* out;
    } cases[] = {
        {Target::Oracle, " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )",
         " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )"},
        {Target::SQLite, " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )",
         "ALTER TABLE T ADD A Numeric(2,0) DEFAULT 0; ALTER TABLE T ADD B Numeric(3)"},
        {Target::SQLite, " Alter Table T Add( A Numeric(1,0) DEFAULT 2 )", "ALTER TABLE T ADD A Numeric(1,0) DEFAULT 2"},
        {Target::PostgreSQL, " ALTER TABLE T ADD ( A Numeric(2,0) DEFAULT 0, B Numeric(3) )",
         "ALTER TABLE T ADD A Numeric(2,0) DEFAULT 0, ADD B Numeric(3)"},
        {Target::SQLite, "ALTER TABLE T ADD C INT", "ALTER TABLE T ADD C INT"},
        {Target::SQLite, " Alter Table T Modify B Numeric( 6, 0 ) ", "SELECT B FROM T WHERE 1 = 0"},
        {Target::SQLite, "ALTER TABLE T MODIFY a numeric(6,0), MODIFY b numeric(6,0)", "SELECT a, b FROM T WHERE 1 = 0"},
        {Target::SQLite, "ALTER TABLE T MODIFY ( a numeric(6,0), b CHAR(2) )", "SELECT a, b FROM T WHERE 1 = 0"},
        {Target::PostgreSQL, "ALTER TABLE T MODIFY a numeric(6,0), MODIFY b numeric(6,0)",
         "ALTER TABLE T ALTER COLUMN a TYPE numeric(6,0), ALTER COLUMN b TYPE numeric(6,0)"},
        {Target::SQLite, " CREATE PUBLIC SYNONYM KOREL_X_All FOR KOREL_X_ALL ", "SELECT 1 WHERE 1 = 0"},
        {Target::PostgreSQL, " Create Public Synonym KOREL_X For KOREL_X", "SELECT 1 WHERE 1 = 0"},
        {Target::SQLite, "Create Synonym S For T", "CREATE VIEW S AS SELECT * FROM T"},
        {Target::Oracle, " Create Public Synonym KOREL_X For KOREL_X", " Create Public Synonym KOREL_X For KOREL_X"},
        {Target::SQLite, "SELECT 'ALTER TABLE T ADD ( A, B )' FROM t", "SELECT 'ALTER TABLE T ADD ( A, B )' FROM t"},
        {Target::SQLite, "Truncate Table Korel_District", "DELETE FROM Korel_District"},
        {Target::SQLite, " TRUNCATE TABLE Korel_Population_2k6 ", "DELETE FROM Korel_Population_2k6"},
        {Target::PostgreSQL, "Truncate Table Korel_District", "Truncate Table Korel_District"},
        {Target::Oracle, "Truncate Table Korel_District", "Truncate Table Korel_District"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::rewriteSql(c.in, c.target), c.out) << c.in;
}

TEST(Dialect, IdentifiersAreQuotedInTheCaseTheTargetStores) {
    struct Case {
        Target target;
        const char* in;
        const char* out;
    } cases[] = {
        {Target::SQLite, "KOREL_BLOCK", "\"KOREL_BLOCK\""},
        {Target::PostgreSQL, "KOREL_BLOCK", "\"korel_block\""},
        {Target::Oracle, "korel_block", "\"KOREL_BLOCK\""},
        {Target::Other, "korel_block", "korel_block"},
        {Target::SQLite, "a\"b", "\"a\"\"b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::quoteIdentifier(c.in, c.target), c.out) << c.in;
}

TEST(Dialect, UpsertOfOneRowByKeyIsAMergeInTheTargetsWords) {
    struct Case {
        rt::Target target;
        std::vector<std::string> columns;
        std::vector<bool> key;
        std::string sql;
        std::vector<size_t> params;
    } cases[] = {
        {rt::Target::Oracle, {"\"SCHCD\"", "\"AC_YEAR\"", "\"C1_B\""}, {true, true, false},
         "MERGE INTO \"KOREL_X\" d USING (SELECT ? \"SCHCD\", ? \"AC_YEAR\", ? \"C1_B\" FROM dual) s "
         "ON (d.\"SCHCD\" = s.\"SCHCD\" AND d.\"AC_YEAR\" = s.\"AC_YEAR\") "
         "WHEN MATCHED THEN UPDATE SET \"C1_B\" = s.\"C1_B\" "
         "WHEN NOT MATCHED THEN INSERT (\"SCHCD\", \"AC_YEAR\", \"C1_B\") VALUES (s.\"SCHCD\", s.\"AC_YEAR\", s.\"C1_B\")",
         {0, 1, 2}},
        // Key columns only: nothing to update.
        {rt::Target::Oracle, {"\"SCHCD\""}, {true},
         "MERGE INTO \"KOREL_X\" d USING (SELECT ? \"SCHCD\" FROM dual) s ON (d.\"SCHCD\" = s.\"SCHCD\") "
         "WHEN NOT MATCHED THEN INSERT (\"SCHCD\") VALUES (s.\"SCHCD\")",
         {0}},
        // A key that is not the first column: the key's value goes first, then the rest, then the row.
        {rt::Target::Other, {"N", "SCHCD", "C1_B"}, {false, true, false},
         "MERGE INTO \"KOREL_X\" d USING (VALUES (1)) s (one) ON (d.SCHCD = ?) "
         "WHEN MATCHED THEN UPDATE SET N = ?, C1_B = ? WHEN NOT MATCHED THEN INSERT (N, SCHCD, C1_B) VALUES (?, ?, ?)",
         {1, 0, 2, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<size_t> params;
        EXPECT_EQ(rt::mergeRowSql(c.target, "\"KOREL_X\"", c.columns, c.key, params), c.sql) << rt::targetName(c.target);
        EXPECT_EQ(params, c.params) << rt::targetName(c.target);
    }
}
