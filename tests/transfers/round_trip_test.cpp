// The table-driven export and import with the real pipeline engine, the stored definitions and a
// generated state, on the SQLite state and on the PostgreSQL server: what the export of a state of
// real shape copies (names in Devanagari at full width, quotes, nulls) comes back by the import
// unchanged, one district's export holds that district only, a second export leaves one row per key,
// and a table that fails in the middle is reported while the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "console/create_tables.h"
#include "console/uo_pipe.h"
#include "pipelines/definitions.h"
#include "support/recording_console.h"
#include "runtime/core/builtins.h"
#include "runtime/db/sql_text.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "schema/statedata.h"
#include "support/testdb.h"
#include "support/stored_libraries.h"
#include "transfers/tabled/run.h"


namespace {

using rt::Value;
using Rows = std::vector<std::string>; // each row as one text, sorted

constexpr const char* kYear = "2009-10";

// The release 1.2 school and village tables, which the intermediate template lacks: they fail on
// every run of either direction.
constexpr int kReleaseOneTwo = 18;

rt::pipe::Definition definitionOf(std::string_view name) {
    const std::string* text = rt::LibraryList::instance().findDefinition(name);
    rt::pipe::Definition d;
    std::string error;
    EXPECT_TRUE(text && rt::pipe::parseDefinition(name, *text, d, error)) << name << ": " << error;
    return d;
}

// The rows a definition's retrieval selects on t, with the values the run gives its arguments.
Rows selectRows(rt::Transaction& t, const rt::pipe::Definition& d, const std::vector<Value>& args) {
    std::string sql = rt::pipe::selectSql(d.retrieval);
    std::vector<std::string> names;
    rt::sql::replaceHostVariables(sql, names);
    std::vector<Value> in;
    for (const std::string& n : names)
        for (size_t i = 0; i < d.arguments.size(); ++i)
            if (rt::lowerName(d.arguments[i].name) == rt::lowerName(n)) in.push_back(i < args.size() ? args[i] : Value());
    rt::Cursor c(t, sql);
    c.open(in);
    EXPECT_EQ(t.SQLCode, 0) << d.name << ": " << sql << "\n" << t.SQLErrText;
    Rows rows;
    for (std::vector<Value> row;;) {
        c.fetch(row);
        if (t.SQLCode != 0) break;
        std::string s;
        for (const Value& v : row) {
            std::string cell = v.isNull() ? std::string("<null>") : v.text();
            // The SQLite driver shows a timestamp with milliseconds, PostgreSQL's without.
            if (cell.size() == 23 && cell[10] == ' ' && cell.ends_with(".000")) cell.resize(19);
            s += cell + "|";
        }
        rows.push_back(s);
    }
    EXPECT_EQ(t.SQLCode, 100) << d.name << ": " << t.SQLErrText;
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Equal row sets, or the first row that differs.
::testing::AssertionResult sameRows(const Rows& a, const Rows& b) {
    if (a == b) return ::testing::AssertionSuccess();
    auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return ::testing::AssertionFailure() << a.size() << " rows against " << b.size() << "; first difference:\n  "
                                         << (ia == a.end() ? "(none)" : *ia) << "\n  " << (ib == b.end() ? "(none)" : *ib);
}

long countRows(rt::Transaction& t, const std::string& sql) {
    std::vector<Value> into;
    t.selectInto(sql, {}, into);
    EXPECT_EQ(t.SQLCode, 0) << sql << "\n" << t.SQLErrText;
    return into.empty() ? -1 : static_cast<long>(into[0].number());
}

// The rows written as the log line of label says.
std::string writtenOf(const std::vector<std::string>& log, const std::string& label) {
    for (const std::string& l : log)
        if (l.rfind(label + "\tRead : ", 0) == 0) return l.substr(l.find("\tWritten : ") + 11);
    return "(no line " + label + ")";
}

class RoundTripTest : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        if (IsSkipped()) return;
        testdb::resetIntermediate();
        testlibs::useStoredLibraries();

        connectState();
        std::string error;
        ASSERT_TRUE(statedata::createStateTables(orcl, error)) << error;

        rt::Transaction x;
        testdb::connectIntermediate(x);
        ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
        ASSERT_TRUE(statedata::createIntermediateTemplate(x, error)) << error;
        rt::setDialogs(&dialogs);
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
    }
    // Fills the state: a small one, or one of a real state's shape and enough schools that each
    // table of schools, villages and blocks spans several commit intervals and statement blocks.
    void fill(int schools, int districts = 0) {
        statedata::Options options;
        options.schools = schools;
        options.districts = districts;
        std::string error;
        ASSERT_TRUE(statedata::fillState(orcl, options, &summary, error)) << error;
    }
    void connectState() {
        orcl.disconnect();
        testdb::connectState(orcl, GetParam());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
    }
    // A console for one run, in the mode of the direction.
    std::unique_ptr<RecordingConsole> newConsole(bool isExport) { return allDistrictsConsole(orcl, kYear, isExport); }
    void run(const tabled::Direction& d, RecordingConsole& c) {
        console::setW_xport(&c);
        tabled::run(d, c);
        console::setW_xport(nullptr);
    }
    // The definitions a run started that did not fail, with the arguments it gave them.
    static std::vector<std::pair<std::string, std::vector<Value>>> copied(const RecordingConsole& c) {
        std::set<std::string> failed;
        for (const auto& [code, name] : c.pipeErrors) failed.insert(name);
        Value dist = c.district ? Value(*c.district) : Value();
        std::vector<std::pair<std::string, std::vector<Value>>> out;
        for (const std::string& name : c.history("st_pipe"))
            if (!failed.count(name))
                out.push_back({name, {Value(c.year), dist, rt::iequals(name, "p_zup_enragebycaste_data_todb_2010")
                                                                ? Value(0) : Value()}});
        return out;
    }
    rt::Transaction& intermediate(RecordingConsole& c) { return *c.xportDb(); }
    // An empty state database receives the import of what the file holds.
    std::unique_ptr<RecordingConsole> importIntoAnEmptyState() {
        orcl.disconnect();
        testdb::reset(GetParam());
        connectState();
        std::string error;
        EXPECT_TRUE(statedata::createStateTables(orcl, error)) << error;
        auto im = newConsole(false);
        run(tabled::importDirection(), *im);
        return im;
    }

    rt::Transaction orcl;
    statedata::Summary summary;
    rt::ScriptedDialogs dialogs;
};

TEST_P(RoundTripTest, WhatTheExportCopiesTheImportBringsBackUnchanged) {
    fill(1500, 60);
    auto ex = newConsole(true);
    run(tabled::exportDirection(), *ex);
    ASSERT_EQ(ex->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo)) << ex->messages.front();
    for (const auto& [code, name] : ex->pipeErrors) EXPECT_TRUE(rt::lower(name).ends_with("_todb_m")) << name;
    EXPECT_EQ(dialogs.boxes.back().text, "Export School and Village data over.\n18 tables failed.");

    // The log, line by line where the counts are known: the districts, then the blocks.
    long districts = static_cast<long>(summary.districts.size());
    ASSERT_GE(ex->log.size(), 3u);
    EXPECT_EQ(ex->log[0], "District Name : 0000 - All Districts");
    EXPECT_EQ(ex->log[1], "District Info.\tRead : " + std::to_string(districts) + "\tWritten : " +
                              std::to_string(districts));
    EXPECT_EQ(ex->log[2], "Block Codes\tRead : " + std::to_string(summary.rows["KOREL_BLOCK"]) +
                              "\tWritten : " + std::to_string(summary.rows["KOREL_BLOCK"]));
    EXPECT_EQ(ex->texts["st_read"], ex->texts["st_written"]) << "the last group's counts stay on show";
    // The counts before the caste and supplementary-variable groups match what they copy.
    EXPECT_EQ(ex->history("st_tot"), (std::vector<std::string>{writtenOf(ex->log, "Enr. by Age(G,C,T,O,M Caste) : "),
                                                                writtenOf(ex->log, "Supp Var Data : ")}));

    // What each definition selects of the original state, to be compared after the import.
    auto exported = copied(*ex);
    ASSERT_EQ(exported.size(), 76u - kReleaseOneTwo + 3u);
    std::map<std::string, Rows> original;
    long total = 0;
    std::set<std::string> small; // tables of at most one commit interval (100 rows)
    for (const auto& [name, args] : exported) {
        original[name] = selectRows(orcl, definitionOf(name), args);
        total += static_cast<long>(original[name].size());
        if (original[name].size() <= 100) small.insert(name);
        EXPECT_TRUE(sameRows(selectRows(intermediate(*ex), definitionOf(name), args), original[name])) << name;
    }
    EXPECT_GT(total, 1000);
    // Every table spans several commit intervals and statement blocks but those small by nature: the
    // districts (two-digit codes), the lookup lists and the state's settings of its variables.
    EXPECT_EQ(small, (std::set<std::string>{
                         "p_zup_district_Codes_todb_m_2k6", "p_zup_bldstatus_Data_todb_m_2k6",
                         "p_zup_bndrywall_Data_todb_m_2k6", "p_zup_medinstr_Data_todb_m_2k6",
                         "p_zup_resitype_Data_todb_m_2k6", "p_zup_schcat_Data_todb_m_2k6",
                         "p_zup_schmgt_Data_todb_m_2k6", "p_zup_tchaqual_Data_todb_m_2k6",
                         "p_zup_tchcaste_Data_todb_m_2k6", "p_zup_tchcat_Data_todb_m_2k6",
                         "p_zup_tchclstaught_Data_todb_m_2k6", "p_zup_tchpqual_Data_todb_m_2k6",
                         "p_zup_tchsubtaught_Data_todb_m_2k6", "p_zup_varsettings_Data_todb_m_2k6",
                         "p_zup_water_Data_todb_m_2k6", "p_zup_entitymaster_data_todb_2010",
                         "p_zup_entitytablemaster_data_todb_2010", "p_zup_suppvar_data_todb_2010"}));

    auto im = importIntoAnEmptyState();
    ASSERT_EQ(im->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo));
    for (const auto& [code, name] : im->pipeErrors) EXPECT_TRUE(rt::lower(name).ends_with("_fromdb_m")) << name;
    EXPECT_EQ(dialogs.boxes.back().text, "Import School and Village data over.\n18 tables failed.");
    ASSERT_EQ(im->xportDbs.size(), 1u);
    EXPECT_EQ(im->history("st_tot"), (std::vector<std::string>{writtenOf(im->log, "Enr. by Age(G,C,T,O,M Caste) "),
                                                                writtenOf(im->log, "Supp Var Data : ")}));

    for (const auto& [name, args] : exported) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameRows(selectRows(orcl, definitionOf(name), args), original[name]));
    }
}

// The state declares ten of a school's building counts with three digits, the file with two (as the
// file always has): a file keeps 120 exactly, so a school of 120 classrooms travels whole, to the
// file and back into an empty state.
TEST_P(RoundTripTest, BuildingCountsWiderThanTheFilesColumnsTravelWholeBothWays) {
    fill(60);
    rt::Cursor schools(orcl, "SELECT schcd FROM KOREL_BLDEQP WHERE ac_year = '2009-10' ORDER BY schcd");
    schools.open();
    std::vector<std::string> codes;
    for (std::vector<Value> row; codes.size() < 3;) {
        schools.fetch(row);
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        codes.push_back(row[0].text());
    }
    schools.close();
    const std::string counts[] = {"clrooms", "toilet_c", "blackboard"};
    const long wide[] = {120, 105, 300};
    for (size_t i = 0; i < 3; ++i)
        orcl.execute("UPDATE KOREL_BLDEQP SET " + counts[i] + " = ?, clgood = ? WHERE schcd = ? AND ac_year = ?",
                     {Value(static_cast<double>(wide[i])), Value(static_cast<double>(wide[i])), Value(codes[i]),
                      Value(std::string(kYear))});
    orcl.commit();
    auto held = [&](rt::Transaction& t) {
        std::vector<std::string> out;
        for (size_t i = 0; i < 3; ++i) {
            std::vector<Value> into;
            t.selectInto("SELECT " + counts[i] + ", clgood FROM korel_bldeqp WHERE schcd = ? AND ac_year = ?",
                         {Value(codes[i]), Value(std::string(kYear))}, into);
            EXPECT_EQ(t.SQLCode, 0) << codes[i] << ": " << t.SQLErrText;
            out.push_back(into.size() == 2 ? into[0].text() + " " + into[1].text() : "(no row)");
        }
        return out;
    };
    const std::vector<std::string> want = {"120 120", "105 105", "300 300"};

    auto ex = newConsole(true);
    run(tabled::exportDirection(), *ex);
    EXPECT_EQ(ex->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo));
    EXPECT_EQ(held(intermediate(*ex)), want) << "the file holds the rows whole";
    long inState = countRows(orcl, "SELECT COUNT(*) FROM KOREL_BLDEQP WHERE ac_year = '2009-10'");
    EXPECT_EQ(writtenOf(ex->log, "Building data"), std::to_string(inState)) << "no building row refused";

    auto im = importIntoAnEmptyState();
    EXPECT_EQ(im->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo));
    EXPECT_EQ(held(orcl), want) << "and the state has them back";
}

// A file another program wrote may hold school names whose bytes are not UTF-8. A PostgreSQL state
// cannot take them: each such school is refused alone, named with its column and bytes, and every
// other school arrives; the log's Written is what the server holds. A SQLite state keeps the bytes.
TEST_P(RoundTripTest, SchoolNamesNotValidUtf8CostTheirRowsAloneOnAServer) {
    fill(300);
    auto ex = newConsole(true);
    run(tabled::exportDirection(), *ex);
    rt::Transaction& file = intermediate(*ex);
    std::vector<std::string> schools;
    {
        rt::Cursor c(file, "SELECT schcd FROM korel_school ORDER BY rowid");
        c.open();
        for (std::vector<Value> row;;) {
            c.fetch(row);
            if (file.SQLCode != 0) break;
            schools.push_back(row[0].text());
        }
    }
    ASSERT_EQ(schools.size(), 300u);
    const std::vector<size_t> spoilt = {4, 50, 99, 150, 151};
    for (size_t i : spoilt)
        testdb::exec(file, "UPDATE korel_school SET schname = CAST(X'5363686F6F6C20E9E820' AS TEXT) || '" +
                               std::to_string(i) + "' WHERE schcd = '" + schools[i] + "';\n");

    auto im = importIntoAnEmptyState();
    bool server = testdb::isPostgres(GetParam());
    long held = countRows(orcl, "SELECT COUNT(*) FROM KOREL_SCHOOL");
    EXPECT_EQ(held, server ? 295 : 300);
    EXPECT_EQ(writtenOf(im->log, "School Codes"), std::to_string(held)) << "the log says what the server holds";
    std::vector<std::string> refused;
    for (const rt::pipe::RefusedRow& r : im->errorRows().rows)
        if (rt::lower(r.table) == "korel_school") {
            refused.push_back(r.values[0]);
            EXPECT_EQ(r.reason, "the value of SCHNAME holds bytes that are not UTF-8 (0xe9 0xe8 0x20 at byte 8), which "
                                "the destination cannot store");
        }
    std::vector<std::string> want;
    if (server)
        for (size_t i : spoilt) want.push_back(schools[i]);
    EXPECT_EQ(refused, want);
}

TEST_P(RoundTripTest, OneDistrictsExportHoldsThatDistrictOnly) {
    fill(60);
    ASSERT_GE(summary.districts.size(), 2u);
    auto ex = newConsole(true);
    ex->district = summary.districts[1];
    ex->texts["ddlb_block"] = summary.districts[1] + " - District 2";
    ex->ticked.clear(); // enrolment by age of all castes together, caste 0
    run(tabled::exportDirection(), *ex);
    EXPECT_EQ(ex->history("st_tot"), std::vector<std::string>{writtenOf(ex->log, "Enr. by Age(All Caste) : ")});
    EXPECT_NE(ex->history("st_tot"), std::vector<std::string>{"0"});
    ASSERT_EQ(ex->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo));
    EXPECT_EQ(ex->log[0], "District Name : " + summary.districts[1] + " - District 2");

    int narrowed = 0;
    for (const auto& [name, args] : copied(*ex)) {
        SCOPED_TRACE(name);
        rt::pipe::Definition d = definitionOf(name);
        Rows mine = selectRows(orcl, d, args);
        long inFile = countRows(intermediate(*ex), "SELECT COUNT(*) FROM " + d.destinationTable);
        EXPECT_EQ(inFile, static_cast<long>(mine.size())) << "the district's rows and no other";
        EXPECT_TRUE(sameRows(selectRows(intermediate(*ex), d, args), mine));
        if (!d.arguments.empty() && d.arguments.size() >= 2) {
            std::vector<Value> all = args;
            all[1] = Value();
            if (selectRows(orcl, d, all).size() > mine.size()) ++narrowed;
        }
    }
    EXPECT_GT(narrowed, 40) << "the yearly and code tables of the other districts are left out";
}

TEST_P(RoundTripTest, ASecondExportOfTheYearLeavesOneRowPerKey) {
    fill(60);
    auto first = newConsole(true);
    run(tabled::exportDirection(), *first);
    auto second = newConsole(true);
    run(tabled::exportDirection(), *second);
    EXPECT_EQ(second->pipeErrors, first->pipeErrors);
    EXPECT_EQ(second->log, first->log) << "the same counts, no row refused";
    for (const auto& [name, args] : copied(*second)) {
        SCOPED_TRACE(name);
        rt::pipe::Definition d = definitionOf(name);
        std::string key;
        for (const auto& c : d.destination)
            if (c.key) key += (key.empty() ? "" : ", ") + c.name;
        EXPECT_EQ(countRows(intermediate(*second), "SELECT COUNT(*) FROM (SELECT " + key + " FROM " +
                                                       d.destinationTable + " GROUP BY " + key +
                                                       " HAVING COUNT(*) > 1) t"),
                  0);
        EXPECT_TRUE(sameRows(selectRows(intermediate(*second), d, args), selectRows(orcl, d, args)));
    }
}

TEST_P(RoundTripTest, AFailedTableInTheMiddleIsReportedAndTheRunGoesOn) {
    fill(60);
    // The teacher table is missing from the file, and one school's key variables and building row
    // are refused.
    rt::Transaction x;
    testdb::connectIntermediate(x);
    testdb::exec(x, "DROP TABLE korel_teacher;\n"
                    "CREATE TRIGGER refuse_one BEFORE INSERT ON korel_bldeqp WHEN NEW.schcd = '" +
                        summary.schools[0] + "' BEGIN SELECT RAISE(ABORT, 'school refused'); END;\n"
                    "CREATE TRIGGER refuse_key BEFORE INSERT ON korel_keyvar WHEN NEW.schcd = '" +
                        summary.schools[0] + "' BEGIN SELECT RAISE(ABORT, 'school refused'); END;\n");
    auto ex = newConsole(true);
    run(tabled::exportDirection(), *ex);

    auto has = [](const std::vector<std::pair<int, std::string>>& v, const std::string& n) {
        return std::any_of(v.begin(), v.end(), [&](const auto& p) { return p.second == n; });
    };
    EXPECT_TRUE(has(ex->pipeErrors, "p_zup_teacher_Data_todb_m_2k6"));
    EXPECT_EQ(ex->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo + 1));
    auto at = std::find(ex->log.begin(), ex->log.end(), "Error in exporting Teacher Data : p_zup_teacher_Data_todb_m_2k6");
    ASSERT_NE(at, ex->log.end());
    EXPECT_EQ(at[1].substr(0, 1), "\t") << "the engine's reason";
    EXPECT_EQ(at[2], "Teacher Data\tRead : 0\tWritten : 0");
    long schools = summary.rows["KOREL_ENROLMENT"] / 2;
    EXPECT_EQ(at[3], "Enrolment (1-8)\tRead : " + std::to_string(schools) + "\tWritten : " + std::to_string(schools))
        << "the next table is copied";
    EXPECT_NE(std::find(ex->messages.begin(), ex->messages.end(),
                        "Error in exporting Teacher Data : p_zup_teacher_Data_todb_m_2k6"),
              ex->messages.end());

    // Rows refused by the destination make a failed table too, and their rows are shown.
    auto bld = std::find(ex->log.begin(), ex->log.end(), "Error in exporting Building data : p_zup_bldeqp_Data_todb_m_2k6");
    ASSERT_NE(bld, ex->log.end());
    EXPECT_EQ(bld[1], "\t1 rows refused by the destination");
    EXPECT_EQ(bld[2], "Building data\tRead : " + std::to_string(schools) + "\tWritten : " +
                          std::to_string(schools - 1));
    EXPECT_TRUE(ex->shown.count("dw_error"));
    // The grid holds the refused rows of the whole run, each with its table and the reason.
    ASSERT_EQ(ex->errors.size(), 2u);
    EXPECT_EQ(rt::lower(ex->errors.rows[0].table), "korel_keyvar");
    EXPECT_EQ(rt::lower(ex->errors.rows[1].table), "korel_bldeqp");
    for (const auto& r : ex->errors.rows) EXPECT_NE(r.reason.find("school refused"), std::string::npos) << r.reason;
    EXPECT_EQ(ex->text("st_mess"), "Exporting of Data over. 21 tables failed.");
    EXPECT_EQ(dialogs.boxes.back().text, "Export School and Village data over.\n21 tables failed.");
    EXPECT_EQ(ex->log.back(), "21 tables failed.");
}

INSTANTIATE_TEST_SUITE_P(State, RoundTripTest, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
