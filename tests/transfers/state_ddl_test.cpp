// A state made from the DDL files the README names, and nothing else, takes the table-driven import
// of a district: a state made by t4rx-makedb, its older tables given a row of the district, is
// exported into a file t4rx-makedb made, then emptied and made again by the server's own client from
// the files (psql -f for PostgreSQL, sqlite3 for SQLite), and the import fails no table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/uo_pipe.h"
#include "support/run_program.h"
#include "support/recording_console.h"
#include "runtime/core/library.h"
#include "schema/layout.h"
#include "runtime/script/scripted_dialogs.h"
#include "support/testdb.h"
#include "support/stored_libraries.h"
#include "transfers/tabled/run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kYear = "2009-10";

long countRows(rt::Transaction& t, const std::string& sql) {
    std::vector<rt::Value> into;
    t.selectInto(sql, {}, into);
    EXPECT_EQ(t.SQLCode, 0) << sql << "\n" << t.SQLErrText;
    return into.empty() ? -1 : static_cast<long>(into[0].number());
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in) << p;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The layouts of the state's tables that the generated state leaves empty: the release 1.2 school
// tables and the village tables.
std::vector<schema::TableLayout> olderLayouts() {
    std::vector<schema::TableLayout> out;
    for (const char* f : {"transfers/stages/school_layouts.txt", "transfers/village/village_tables.txt"}) {
        std::vector<schema::TableLayout> l;
        std::string error;
        EXPECT_TRUE(schema::parseLayout(readFile(fs::path(T4RX_SOURCE_DIR) / f), l, error)) << error;
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

// One row of the school's year in a table: its codes from the school's, 1 in every number.
std::string oneRow(const schema::TableLayout& t, const std::string& school) {
    std::string names, values;
    for (const auto& c : t.columns) {
        std::string v;
        int width = schema::splitType(c.type).length;
        if (c.name == "schcd") v = "'" + school + "'";
        else if (c.name == "vilcd") v = "'" + school.substr(0, 9) + "'";
        else if (c.name == "distcd") v = "'" + (school.substr(0, 4) + std::string(7, '0')).substr(0, width) + "'";
        else if (c.name == "ac_year") v = std::string("'") + kYear + "'";
        else if (schema::isText(c.type)) v = "'x'";
        else if (c.type == "timestamp") continue;
        else v = "1";
        names += (names.empty() ? "" : ", ") + schema::upper(c.name);
        values += (values.empty() ? "" : ", ") + v;
    }
    return "INSERT INTO " + schema::upper(t.name) + " (" + names + ") VALUES (" + values + ");\n";
}

class StateFromDdlFiles : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        if (IsSkipped()) return;
        testlibs::useStoredLibraries();
        rt::setDialogs(&dialogs);
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
    }
    const testdb::StateDatabase& db() const { return GetParam(); }
    // A site's tool: exit code 0, or the test fails with what it said.
    void makedb(std::vector<std::string> args) {
        args.insert(args.begin(), T4RX_MAKEDB);
        ProgramRun run("", {{"T4RX_PASSWORD", db().password}});
        ASSERT_EQ(runProgram(args, &run), 0) << run.errors;
    }
    // The README's DDL files for the target, run by the server's own client.
    void runDdlFiles() {
        const fs::path schema = fs::path(T4RX_SOURCE_DIR) / "schema";
        std::vector<std::string> args;
        ProgramRun run;
        if (testdb::isPostgres(GetParam())) {
            run.env = {{"PGPASSWORD", db().password}};
            args = {"/usr/bin/env", "psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p",
                    std::getenv("T4RX_PG_PORT"), "-U", db().user, "-d", testdb::postgresDatabase(),
                    "-f", (schema / "state_postgres.sql").string(), "-f", (schema / "state_extra.sql").string()};
        } else {
            args = {"/usr/bin/env", "sqlite3", "-bail", testdb::sqliteFile(db().dsn),
                    ".read " + (schema / "state_sqlite.sql").string(),
                    ".read " + (schema / "state_extra.sql").string()};
        }
        ASSERT_EQ(runProgram(args, &run), 0) << run.errors;
        EXPECT_EQ(run.errors, "");
    }
    // One run of a direction for the district, every optional group ticked.
    std::unique_ptr<RecordingConsole> transfer(bool isExport, const std::string& district) {
        auto c = allDistrictsConsole(orcl, kYear, isExport);
        c->district = district;
        c->texts["ddlb_block"] = district + " - District 1";
        console::setW_xport(c.get());
        tabled::run(isExport ? tabled::exportDirection() : tabled::importDirection(), *c);
        console::setW_xport(nullptr);
        return c;
    }
    static std::vector<std::string> failed(const RecordingConsole& c) {
        std::vector<std::string> names;
        for (const auto& [code, name] : c.pipeErrors) names.push_back(std::to_string(code) + " " + name);
        return names;
    }

    rt::Transaction orcl;
    rt::ScriptedDialogs dialogs;
};

TEST_P(StateFromDdlFiles, TakesTheImportOfADistrictWithNoTableFailed) {
    // The exporting state and the file, made by the site's tool.
    std::vector<std::string> state{"--state", db().dsn, "--schools", "30", "--years", kYear};
    if (!db().user.empty()) state.insert(state.end(), {"--user", db().user});
    ASSERT_NO_FATAL_FAILURE(makedb(state));
    fs::remove(testdb::sqliteFile("T4RXport"));
    ASSERT_NO_FATAL_FAILURE(makedb({"--intermediate", "T4RXport"}));
    testdb::connectState(orcl, db());
    ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
    std::vector<std::string> schools;
    {
        rt::Cursor c(orcl, "SELECT SCHCD FROM KOREL_KEYVAR WHERE AC_YEAR = '2009-10' ORDER BY SCHCD");
        c.open();
        for (std::vector<rt::Value> row; c.fetch(row), orcl.SQLCode == 0;) schools.push_back(row.at(0).text());
    }
    ASSERT_GE(schools.size(), 2u);
    const std::string district = schools.front().substr(0, 4);
    long keyvar = countRows(orcl, "SELECT COUNT(*) FROM KOREL_KEYVAR WHERE AC_YEAR = '2009-10' AND SCHCD LIKE '" +
                                      district + "%'");
    const auto older = olderLayouts();
    std::string rows;
    for (const auto& l : older) rows += oneRow(l, schools.front());
    testdb::exec(orcl, rows);

    auto ex = transfer(true, district);
    EXPECT_EQ(failed(*ex), std::vector<std::string>{});
    EXPECT_EQ(dialogs.boxes.back().text, "Export School and Village data over.");

    // The state again, empty, from the files alone.
    orcl.disconnect();
    testdb::reset(db());
    ASSERT_NO_FATAL_FAILURE(runDdlFiles());
    testdb::connectState(orcl, db());
    ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;

    auto im = transfer(false, district);
    EXPECT_EQ(failed(*im), std::vector<std::string>{});
    EXPECT_EQ(dialogs.boxes.back().text, "Import School and Village data over.");
    // Every table's rows read are written, none refused.
    int lines = 0;
    for (const std::string& l : im->log) {
        size_t read = l.find("\tRead : "), written = l.find("\tWritten : ");
        if (read == std::string::npos || written == std::string::npos) continue;
        ++lines;
        EXPECT_EQ(l.substr(read + 8, written - read - 8), l.substr(written + 11)) << l;
    }
    EXPECT_EQ(lines, 76 + 3);
    EXPECT_EQ(countRows(orcl, "SELECT COUNT(*) FROM KOREL_KEYVAR"), keyvar);
    // The older tables the table-driven transfers copy came back with their row; the cycles are the
    // fixed-stage transfers' alone.
    for (const auto& l : older) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(countRows(orcl, "SELECT COUNT(*) FROM " + schema::upper(l.name)), l.name == "korel_cycle" ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(State, StateFromDdlFiles, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
