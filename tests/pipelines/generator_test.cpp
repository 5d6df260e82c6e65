// The committed definition files and DDL scripts are what the generator makes from the table
// layout and the catalogue: a change to either that was not regenerated fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/run_program.h"
#include "support/testdb.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF as it is on every platform, so the comparison is byte for byte. A file
// that can't be opened gives an empty string, which then shows as a difference from any file with
// content.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line where two texts differ, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    size_t line = std::count(a.begin(), a.begin() + static_cast<long>(i), '\n') + 1;
    return "first difference on line " + std::to_string(line);
}

} // namespace

TEST(Generator, CommittedFilesAreWhatTheGeneratorMakes) {
    const fs::path src = T4RX_SOURCE_DIR;
    // The generator writes to the test folder, so a run never changes the committed files it is
    // compared with.
    const fs::path out = fs::path(testdb::folder()) / "generated";
    std::vector<std::string> args{T4RX_GEN, "export", "--tables", (src / "schema/tables.txt").string(), "--catalogue",
                                  (src / "pipelines/catalogue.txt").string(), "--out", out.string()};
    // The layouts come in one string parted by '|', and each is passed with its own --state-tables
    // option.
    std::istringstream layouts(T4RX_STATE_LAYOUTS);
    for (std::string f; std::getline(layouts, f, '|');) args.insert(args.end(), {"--state-tables", f});
    ASSERT_EQ(runProgram(args), 0);
    // Sets, because a directory is listed in no fixed order. Comparing the names first shows a
    // definition that was added or left over, which the content loop below, driven by the
    // generated names, would miss.
    std::set<std::string> generated, committed;
    for (const auto& f : fs::directory_iterator(out / "pipelines/definitions")) generated.insert(f.path().filename().string());
    for (const auto& f : fs::directory_iterator(src / "pipelines/definitions"))
        if (f.path().extension() == ".pbp") committed.insert(f.path().filename().string());
    // A fixed count, so that a definition lost from the catalogue shows even after its file was
    // removed as well.
    EXPECT_EQ(generated.size(), 67u);
    EXPECT_EQ(committed, generated) << "definition files added or left over; run the t4rx-regen target";
    std::vector<std::string> files;
    for (const auto& g : generated) files.push_back("pipelines/definitions/" + g);
    for (const char* s : {"schema/intermediate.sql", "schema/state_sqlite.sql", "schema/state_postgres.sql",
                          "schema/state_oracle.sql"})
        files.push_back(s);
    for (const auto& f : files) {
        std::string want = readAll(out / f), have = readAll(src / f);
        // EXPECT_TRUE on the comparison keeps both whole files out of the failure output; the line
        // number is enough to find the place.
        EXPECT_TRUE(want == have) << f << " differs from the generator's output (" << firstDifference(want, have)
                                  << "); run the t4rx-regen target";
    }
}

TEST(Generator, RefusesAMalformedLayoutWithItsLine) {
    const fs::path dir = fs::path(testdb::folder()) / "bad";
    fs::create_directories(dir);
    // The width x is not a number, which is the fault under test. Each stream is a temporary that
    // closes at the end of its statement, so the files are complete before the program starts.
    std::ofstream(dir / "tables.txt") << "table korel_x\nkey a\ncol a varchar(x) notnull\n";
    std::ofstream(dir / "catalogue.txt") << "def p_x\n  table korel_x\n";
    EXPECT_EQ(runProgram({T4RX_GEN, "export", "--tables", (dir / "tables.txt").string(), "--catalogue",
                          (dir / "catalogue.txt").string(), "--out", (dir / "out").string()}),
              1);
    // The catalogue entry is well formed, yet its definition must not be written when the layout
    // is refused.
    EXPECT_FALSE(fs::exists(dir / "out/pipelines/definitions/p_x.pbp"));
}

// Each file set has its command; a missing or unknown one writes nothing and names them all.
TEST(Generator, NamesItsCommandsWhenGivenNone) {
    for (std::vector<std::string> args : {std::vector<std::string>{T4RX_GEN}, {T4RX_GEN, "regen", "."}}) {
        ProgramRun run;
        // Exit code 2 stands for a wrong command line, as against 1 for input that was read and
        // refused.
        EXPECT_EQ(runProgram(args, &run), 2);
        EXPECT_EQ(run.errors, "usage: t4rx-gen export|school|outside|village|carried ARGUMENTS...\n");
    }
}
