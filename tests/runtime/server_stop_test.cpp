// The PostgreSQL server stopped in the middle of an export, again and again, both as an immediate
// stop (the server's processes killed) and as a fast one (each session told it is ended), on each of
// its reaches: every run ends by itself, with the lost connection as its reason, and neither the
// driver nor the client library takes the program down. The server is one of this test's own, since
// it is stopped.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "kill_export.h"
#include "spawn_export.h"
#include "runtime/pipeline/engine.h"
#include "support/testdb.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRuns = 30;
constexpr auto kEndDeadline = 20s; // from the stop to the end of the run

// A throw-away server of scripts/pg.sh, stopped and removed when the object goes.
class OwnServer {
public:
    OwnServer() {
        char tmpl[] = "/tmp/t4rx-stop-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        rmdir(tmpl); // pg.sh makes it, for the server's owner
        // Its own port and password, not those of the suite's server.
        FILE* f = popen(("env -u T4RX_PG_PORT -u T4RX_PG_PASSWORD bash " PG_SCRIPT " start " + dir_).c_str(), "r");
        if (!f) return;
        char line[512] = {0};
        char password[256] = {0};
        if (std::fgets(line, sizeof line, f) &&
            std::sscanf(line, "export T4RX_PG_HOST=%*s T4RX_PG_PORT=%d T4RX_PG_USER=%*s T4RX_PG_PASSWORD=%255s", &port_,
                        password) == 2)
            state_ = {"postgres", "STOPPING_PG", "t4rx", password};
        if (pclose(f) != 0) port_ = 0;
    }
    ~OwnServer() {
        if (!dir_.empty()) script("stop");
    }
    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    const testdb::StateDatabase& state() const { return state_; }
    // pg.sh's "halt" (with the mode: fast, immediate) or "resume": true when it did it.
    bool script(const std::string& command, const std::string& mode = "") {
        return std::system(("bash " PG_SCRIPT " " + command + " " + dir_ + " " + mode).c_str()) == 0;
    }

private:
    std::string dir_;
    int port_ = 0;
    testdb::StateDatabase state_;
};

// Waits for the program to end; false (and the program killed) past the deadline.
bool waitEnd(pid_t pid, int& status, std::chrono::steady_clock::duration deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The server on each of its reaches.
class ServerStoppedDuringExport : public ::testing::TestWithParam<testdb::StateDatabase> {};

TEST_P(ServerStoppedDuringExport, EveryRunEndsByItselfWithTheLostConnectionAsItsReason) {
    OwnServer server;
    ASSERT_TRUE(server.started()) << "scripts/pg.sh could not start a server";
    {
        std::ofstream ini(std::getenv("ODBCINI"), std::ios::app);
        ini << "[STOPPING_PG]\nDriver=PostgreSQL ANSI\nServername=127.0.0.1\nPort=" << server.port()
            << "\nDatabase=postgres\nUseDeclareFetch=1\nFetch=1000\nProtocol=7.4-2\nUseServerSidePrepare=1\nCommLog=0\nDebug=0\n\n";
    }
    {
        rt::Transaction state;
        testdb::StateDatabase target = server.state();
        target.reach = GetParam().reach;
        testdb::connectState(state, target);
        ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
        testdb::exec(state, killexport::createTable("KOREL_KILL") + ";\n" + killexport::fillSql(true) + ";\n");
    }
    const std::string lost = "fault The connection to STOPPING_PG was lost.\n";
    int crashes = 0;
    std::chrono::steady_clock::duration slowest{}; // from a stop to the end of its run
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        testdb::resetIntermediate();
        {
            rt::Transaction inter;
            testdb::connectIntermediate(inter);
            ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
            testdb::exec(inter, killexport::createTable("korel_kill") + ";\n");
        }
        int out = -1;
        pid_t pid = killexport::spawnExport(server.state().dsn, server.state().user, server.state().password, out,
                                            GetParam().reach == rt::PostgresReach::Odbc);
        ASSERT_GT(pid, 0);
        FILE* lines = fdopen(out, "r");
        // Stopped at a point that moves from run to run, always well inside the copy.
        long stopAt = (1 + run % 10) * 3 * killexport::kCommit, told = 0;
        char line[4096];
        std::string end;
        while (told < stopAt && std::fgets(line, sizeof line, lines)) {
            if (std::sscanf(line, "written %ld", &told) != 1) end += line;
        }
        ASSERT_TRUE(end.empty()) << "the export ended before the stop:\n" << end;
        const char* mode = run % 2 ? "immediate" : "fast";
        ASSERT_TRUE(server.script("halt", mode)) << mode;
        auto stopped = std::chrono::steady_clock::now();
        int status = 0;
        bool ended = waitEnd(pid, status, kEndDeadline);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - stopped);
        while (std::fgets(line, sizeof line, lines))
            if (std::strncmp(line, "written ", 8) != 0) end += line;
        std::fclose(lines);
        EXPECT_TRUE(ended) << "no end within the deadline after " << mode;
        if (WIFSIGNALED(status)) ++crashes;
        EXPECT_TRUE(WIFEXITED(status)) << "after " << mode << " at " << told << " rows: signal " << WTERMSIG(status);
        EXPECT_NE(end.find("done " + std::to_string(rt::pipe::kSourceSqlError) + " "), std::string::npos) << end;
        EXPECT_NE(end.find(lost), std::string::npos) << "after " << mode << ":\n" << end;
        ASSERT_TRUE(server.script("resume"));
    }
    EXPECT_EQ(crashes, 0) << "of " << kRuns << " runs";
    RecordProperty("slowest_end_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
}

INSTANTIATE_TEST_SUITE_P(Reaches, ServerStoppedDuringExport, ::testing::ValuesIn(testdb::postgresDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
