// The release 1.2 layout of the school tables: what a release 1.2 file holds, made from the
// exported tables' layout, and the file the demo's tool makes of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"
#include "runtime/core/builtins.h"
#include "support/testdb.h"
#include "transfers/stages/release12_layout.h"
#include "transfers/stages/school_tables.h"

namespace {

using Names = std::vector<std::string>;

// Keeps the layout's own column order, so a comparison with a literal list fails on a moved column
// as well as on a missing one.
Names columnsOf(const schema::TableLayout& t) {
    Names out;
    for (const auto& c : t.columns) out.push_back(c.name);
    return out;
}

TEST(Release12Layout, HoldsTheStagesTablesWithoutTheColumnsOfLaterReleases) {
    std::string error;
    const std::vector<schema::TableLayout> tables = stages::release12Layouts(error);
    // A refused layout gives an empty list, so this stops the test before tables[0], tables[11]
    // and tables[12] are read, and shows the reason.
    ASSERT_EQ(tables.size(), 26u) << error;
    // The layouts stand in the order of kSchoolTables, and the lookups by number further down rest
    // on that. The stage list spells names in mixed case, hence the lowering.
    for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(tables[i].name, rt::lower(stages::kSchoolTables[i].table));
    // The release test's mark of release 2.0 is missing, and so are the columns in doubt beside it.
    EXPECT_EQ(columnsOf(tables[0]), (Names{"distcd", "distname", "inityear", "prlimit", "statname"}));
    struct Left {
        const char* table;
        const char* last;   // its last column
        // Null where no dropped column is looked for; the loop then checks only the last column.
        const char* later;  // the first column of its exported layout that is not there
    } left[] = {
        {"korel_block", "checkbit", "blkvar1"},       {"korel_village", "pincd", "vilvar1"},
        {"korel_cluster", "checkbit", "cluvar1"},     {"korel_school", "distcd", "schvar1"},
        {"korel_habitation", "checkbit", "habvar1"},  {"korel_panchayat", "checkbit", "panvar1"},
        {"korel_keyvar", "checkbit", "phase"},        {"korel_master", "medinstr4", "supvar1"},
        {"korel_bldeqp", "anandclass", "supvar1"},    {"korel_teacher", "main_taught2", "supvar1"},
        {"korel_enrolment", "checkbit", nullptr},
    };
    for (const Left& l : left) {
        SCOPED_TRACE(l.table);
        // Found by name, not by position, since this list leaves tables out. The pointer stays
        // null for a name that is not laid out, and the assertion stops before it is dereferenced.
        const schema::TableLayout* t = nullptr;
        for (const auto& x : tables)
            if (x.name == l.table) t = &x;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->columns.back().name, l.last);
        if (l.later) {
            EXPECT_EQ(t->column(l.later), nullptr);
        }
    }
    const schema::TableLayout& teacher = tables[11];
    for (const char* c : {"post_status", "disability_type", "deputation_yn", "scienceupto", "cwsntrained_yn"})
        EXPECT_EQ(teacher.column(c), nullptr) << "release 2010's " << c;
    // The enrolment row above names no dropped column, so the exact width is what shows that
    // nothing was cut from this table.
    EXPECT_EQ(tables[12].columns.size(), 123u) << "the enrolment of classes 1 to 8 whole";
}

TEST(Release12Layout, ATextThatDoesNotFitTheLayoutsIsRefusedWithWhy) {
    // Two not-null columns and then one that may be null: a cut after distname is allowed, while a
    // cut after distcd would lose distname, which a row cannot do without.
    const std::string exported = "table korel_district\nkey distcd\ncol distcd varchar(4) notnull\n"
                                 "col distname varchar(35) notnull\ncol distvar1 varchar(35)\n";
    struct Case {
        const char* label;
        // The three texts release12Layouts takes: the exported layouts, one line per table naming
        // the last column to keep, and the layouts of tables that the exported text does not hold.
        std::string exported, last, whole;
        const char* says;
    } cases[] = {
        {"a stage's table laid out nowhere", exported, "korel_district distname\n", "", "korel_block is laid out neither"},
        {"a column the table lacks", exported, "korel_district statname\n", "", "korel_district has no column statname"},
        {"a cut before a not-null column", exported, "korel_district distcd\n", "",
         "korel_district ends before its not-null column distname"},
        {"a line of three words", exported, "korel_district distcd distname\n", "", "release12_tables.txt, line 1"},
        {"a table no stage copies", exported + "table korel_x\nkey a\ncol a varchar(1) notnull\n",
         "korel_district distname\nkorel_x a\n", "", "korel_x, which no stage copies"},
        {"an exported layout that does not read", "table korel_district\ncol distcd varchar(x)\n", "", "",
         "tables.txt, line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        // The other 25 tables laid out whole, unless the case leaves them out.
        std::string whole = c.whole;
        // The first case goes without these, so korel_block, the next stage's table, is the first
        // one found nowhere. The loop starts at 1 because table 0, korel_district, comes from the
        // case's exported text.
        if (std::string(c.label) != "a stage's table laid out nowhere")
            for (size_t i = 1; i < stages::kSchoolTables.size(); ++i)
                whole += "table " + rt::lower(stages::kSchoolTables[i].table) + "\nkey a\ncol a varchar(1) notnull\n";
        // A refusal has two parts: no layouts at all, not even those that did read, and an error
        // that names the table or the line at fault.
        EXPECT_TRUE(stages::release12Layouts(c.exported, c.last, whole, error).empty());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Gives -1 when no row comes back, a value no real count can equal, so the caller's comparison
// fails too instead of passing on a 0.
long count(rt::Transaction& t, const std::string& sql) {
    std::vector<rt::Value> row;
    t.selectInto(sql, {}, row);
    EXPECT_EQ(t.SQLCode, 0) << sql << ": " << t.SQLErrText;
    return row.empty() ? -1 : rt::toLong(row[0].text());
}

TEST(Release12File, TheToolMakesTheSchoolTablesOfRelease12AndTheVillageTables) {
    std::filesystem::remove(testdb::sqliteFile("T4RXport")); // the tool makes the file
    ProgramRun run;
    ASSERT_EQ(runProgram({T4RX_MAKEDB, "--intermediate-1.2", "T4RXport"}, &run), 0) << run.errors;
    EXPECT_EQ(run.output, "t4rx-makedb: 31 tables\n");
    rt::Transaction t;
    testdb::connectIntermediate(t);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    // The same 31 tables the tool reported, now counted in the file itself: 26 of the school
    // stages and 5 of the villages.
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 26 + 5);
    // A statement and whether it must open. A missing table or column already fails there, so no
    // row has to be fetched.
    struct Probe {
        const char* sql;
        bool works;
    } probes[] = {
        {"SELECT distcd, distname, inityear, prlimit, statname FROM korel_district", true},
        {"SELECT Count ( Distinct DistVar1 ) From Korel_District", false}, // the console's release test: 1.2
        {"SELECT uprlimit FROM korel_district", false},
        {"SELECT schcd, main_taught2 FROM korel_teacher", true},
        {"SELECT cwsntrained_yn FROM korel_teacher", false},
        {"SELECT cyclecd FROM korel_cycle", true},
        {"SELECT vilcd FROM korel_vilppf", true},
        {"SELECT schcd FROM korel_enrolment912", false}, // no table of the 2006 format
    };
    for (const Probe& p : probes) {
        rt::Cursor c(t, p.sql);
        c.open();
        EXPECT_EQ(t.SQLCode == 0, p.works) << p.sql << ": " << t.SQLErrText;
    }
    // Lets go of the file, so that the second run is refused for the tables it finds and not for
    // this test's connection.
    t.disconnect();
    // A second run finds the tables there and says so; the option takes no state's options.
    run = ProgramRun();
    // Exit code 1 is for a run that could not make its tables; the error names korel_district, the
    // first of them.
    EXPECT_EQ(runProgram({T4RX_MAKEDB, "--intermediate-1.2", "T4RXport"}, &run), 1);
    EXPECT_NE(run.errors.find("korel_district"), std::string::npos) << run.errors;
    // Exit code 2 sets a wrong command line apart from the failed run above, which gave 1.
    EXPECT_EQ(runProgram({T4RX_MAKEDB, "--intermediate-1.2", "T4RXport", "--schools", "5"}), 2);
}

} // namespace
