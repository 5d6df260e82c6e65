// Database > Test Version on intermediate files of each release, the program's own among them, and on
// one that cannot be opened.
#include <filesystem>

#include "console/create_tables.h"
#include "support/run_program.h"
#include "runtime/data/transaction.h"
#include "shell/version_test.h"
#include "shell_fixture.h"
#include "support/unreadable_files.h"
#include "support/testdb.h"

namespace {

using shelltest::ShellTest;

struct VersionCase {
    const char* label;
    bool programMade;   // the file is made by the demo's tool and the console's table creation
    const char* script; // builds the intermediate file, or fills the program's
    long code;          // 0, 100, or -1 for any failure
    const char* release;
};

class TestVersion : public ShellTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(TestVersion, ReportsTheReleaseTheColumnMarks) {
    testdb::resetIntermediate();
    if (GetParam().programMade) {
        ASSERT_EQ(runProgram({T4RX_MAKEDB, "--intermediate", "T4RXport"}), 0) << "the demo's tool makes the file";
    }
    {
        rt::Transaction t;
        testdb::connectIntermediate(t);
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        if (GetParam().programMade) console::createTables(t);
        if (*GetParam().script) testdb::exec(t, GetParam().script);
    }
    for (int run = 0; run < 2; ++run) { // each run opens and closes a fresh connection
        dlg.boxes.clear();
        shell::testVersion();
        ASSERT_EQ(dlg.boxes.size(), 1u);
        const rt::MessageBoxCall& b = dlg.boxes[0];
        if (GetParam().code < 0) EXPECT_EQ(b.title.rfind("Test Database : -", 0), 0u) << b.title;
        else EXPECT_EQ(b.title, "Test Database : " + std::to_string(GetParam().code));
        EXPECT_EQ(b.text, std::string(" File = C:\\Korel\\T4RXport.Db\r\r     Version = Release ") + GetParam().release);
        EXPECT_EQ(b.icon, rt::Icon::Information);
        EXPECT_EQ(b.buttons, rt::Buttons::OK);
    }
    // Nothing is left holding the file: it can be replaced at once.
    EXPECT_TRUE(std::filesystem::remove(testdb::sqliteFile("T4RXport")));
}

constexpr const char* kTwoDistricts =
    "INSERT INTO Korel_District ( DistCd, DistName, InitYear, PrLimit, DistVar1 ) VALUES ( '0901', 'East', "
    "'2000-01', 1, 'Plains' );\n"
    "INSERT INTO Korel_District ( DistCd, DistName, InitYear, PrLimit, DistVar1 ) VALUES ( '0902', 'West', "
    "'2000-01', 1, 'Hills' );\n";

// A release 2.0 file is one whose Korel_District has the column DistVar1, whatever it holds.
INSTANTIATE_TEST_SUITE_P(
    Files, TestVersion,
    ::testing::Values(
        VersionCase{"program_made_no_district", true, "", 100, "2.0"},
        VersionCase{"program_made_one_district", true,
                    "INSERT INTO Korel_District ( DistCd, DistName, InitYear, PrLimit ) VALUES ( '0901', 'East', "
                    "'2000-01', 1 );\n",
                    0, "2.0"},
        VersionCase{"program_made_two_districts", true, kTwoDistricts, 0, "2.0"},
        VersionCase{"same_values", false, "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistVar1 VARCHAR(10));\n"
                                          "INSERT INTO Korel_District VALUES ('01', 'x');\n"
                                          "INSERT INTO Korel_District VALUES ('02', 'x');\n",
                    0, "2.0"},
        VersionCase{"all_null", false, "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistVar1 VARCHAR(10));\n"
                                       "INSERT INTO Korel_District (DistCd) VALUES ('01');\n"
                                       "INSERT INTO Korel_District (DistCd) VALUES ('02');\n",
                    0, "2.0"},
        VersionCase{"empty", false, "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistVar1 VARCHAR(10));\n", 100,
                    "2.0"},
        VersionCase{"several_values_and_a_null", false,
                    "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistVar1 VARCHAR(10));\n"
                    "INSERT INTO Korel_District VALUES ('01', 'x');\n"
                    "INSERT INTO Korel_District VALUES ('02', 'y');\n"
                    "INSERT INTO Korel_District (DistCd) VALUES ('03');\n",
                    0, "2.0"},
        VersionCase{"column_missing", false,
                    "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistName VARCHAR(40));\n"
                    "INSERT INTO Korel_District VALUES ('01', 'North');\n",
                    -1, "1.2"},
        VersionCase{"table_missing", false, "", -1, "1.2"}),
    [](const auto& i) { return std::string(i.param.label); });

// A file it cannot read is no release: the box gives the reason after the fixed words.
TEST_F(ShellTest, TestVersionOnAFileItCannotReadSaysWhy) {
    const std::string file = testdb::sqliteFile("T4RXport");
    // Rebuilds a readable file from nothing, so one case's damage cannot reach the next.
    // remove_all also clears a folder standing in the file's place.
    auto sound = [&] {
        std::filesystem::remove_all(file);
        testdb::resetIntermediate();
        rt::Transaction t;
        testdb::connectIntermediate(t);
        testdb::exec(t, "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistVar1 VARCHAR(10));\n");
    };
    unreadable::forEach(file, sound, [&](const unreadable::Case& c, auto&) {
        dlg.boxes.clear();
        shell::testVersion();
        ASSERT_EQ(dlg.boxes.size(), 1u);
        EXPECT_TRUE(unreadable::saysWhy(dlg.boxes[0], c));
    });
    std::filesystem::remove_all(file);
}

} // namespace
