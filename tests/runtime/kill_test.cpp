// An export killed (kill -9) while it writes the intermediate database: the file is sound, holds the
// rows committed before the kill, and a second export makes it equal to the source.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "kill_export.h"
#include "spawn_export.h"
#include "runtime/pipeline/engine.h"
#include "support/testdb.h"

namespace {

using rt::Value;

// Starts the export program on the state s, by its reach.
pid_t startExport(const testdb::StateDatabase& s, int& out) {
    return killexport::spawnExport(s.dsn, s.user, s.password, out, s.reach == rt::PostgresReach::Odbc);
}

// The rows of a table in key order, each as one line of text.
std::vector<std::string> rowsOf(rt::Transaction& t, const std::string& table) {
    std::vector<std::string> out;
    rt::Cursor c(t, "SELECT " + killexport::columnList() + " FROM " + table + " ORDER BY schcd");
    c.open();
    EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText;
    for (std::vector<Value> row;;) {
        c.fetch(row);
        if (t.SQLCode != 0) break;
        std::string line;
        for (const Value& v : row) line += (v.isNull() ? std::string("NULL") : v.text()) + "|";
        out.push_back(std::move(line));
    }
    return out;
}

class KilledExport : public ::testing::TestWithParam<testdb::StateDatabase> {};

TEST_P(KilledExport, LeavesASoundFileWithItsCommittedRowsAndARunAgainMakesItEqual) {
    testdb::reset(GetParam());
    if (IsSkipped()) return;
    testdb::resetIntermediate();
    {
        rt::Transaction state, inter;
        testdb::connectState(state, GetParam());
        ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
        testdb::exec(state, killexport::createTable("KOREL_KILL") + ";\n" + killexport::fillSql(testdb::isPostgres(state)) + ";\n");
        testdb::connectIntermediate(inter);
        ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
        testdb::exec(inter, killexport::createTable("korel_kill") + ";\n");
    } // nothing of this process holds the file while the export writes it

    int out = -1;
    pid_t pid = startExport(GetParam(), out);
    ASSERT_GT(pid, 0);
    FILE* lines = fdopen(out, "r");
    long told = 0; // rows the export said it had written and committed
    char line[128];
    // Killed somewhere inside the copy: past a few commits, far from its end.
    while (told < 20 * killexport::kCommit && std::fgets(line, sizeof line, lines)) {
        long n = 0;
        if (std::sscanf(line, "written %ld", &n) == 1) told = n;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(lines);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed, after " << told << " rows";
    ASSERT_GE(told, 20 * killexport::kCommit);

    rt::Transaction state, inter;
    testdb::connectState(state, GetParam());
    testdb::connectIntermediate(inter);
    ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
    std::vector<Value> check;
    inter.selectInto("PRAGMA integrity_check", {}, check);
    ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
    EXPECT_EQ(check[0].text(), "ok");
    std::vector<Value> n;
    inter.selectInto("SELECT COUNT(*) FROM korel_kill", {}, n);
    long kept = static_cast<long>(n[0].number());
    EXPECT_GE(kept, told) << "every commit it told of is kept";
    EXPECT_EQ(kept % killexport::kCommit, 0) << "no part of an interval that was not committed";
    EXPECT_LT(kept, killexport::kRows);

    rt::pipe::Pipeline p;
    rt::pipe::ErrorRows errors;
    ASSERT_EQ(p.run(killexport::definition(), state, inter, errors, {Value(killexport::kYear)}), rt::pipe::kOk)
        << p.lastError;
    EXPECT_EQ(p.RowsWritten, killexport::kRows);
    EXPECT_EQ(p.RowsInError, 0);
    std::vector<std::string> source = rowsOf(state, "KOREL_KILL"), copied = rowsOf(inter, "korel_kill");
    ASSERT_EQ(copied.size(), source.size());
    EXPECT_TRUE(copied == source) << "the second export makes the file equal to the source";
    // The export over, the file holds it all by itself, though the transaction is still connected.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(testdb::sqliteFile("T4RXport") + suffix)) << suffix;
}

INSTANTIATE_TEST_SUITE_P(States, KilledExport, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
