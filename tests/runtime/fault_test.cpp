// Connections at the edges: a missing SQLite file, a server that takes a sign-on and never answers,
// a frozen or killed server, a file another program holds. What CONNECT and the statements report,
// how long they wait (bounded by the limits in force), and what a connection then knows of itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/dialects/dialect.h"
#include "runtime/db/fault.h"
#include "runtime/script/settings.h"
#include "runtime/data/transaction.h"
#include "support/faults.h"
#include "support/testdb.h"

namespace {

using rt::Fault;
using rt::Value;
using Clock = std::chrono::steady_clock;

// Each row gives a dialect the state, the native code and the message, as all three can decide.
// Native 5 is InUse for SQLite and a plain Statement fault for PostgreSQL; state 42501 is
// RowRefused or Statement by its words alone; HY000 with native 1 refuses the row for the generic
// dialect but not for PostgreSQL.
TEST(Fault, EachDialectReadsItsOwnCodesIntoKinds) {
    const rt::Dialect& lite = rt::sqliteDialect();
    const rt::Dialect& pg = rt::postgresDialect();
    const rt::Dialect& ora = rt::oracleDialect();
    const rt::Dialect& other = rt::genericDialect();
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        const char* state;
        // SQLite's extended codes carry the primary code in their low byte: 517 is 5 | (2 << 8),
        // so it must be read as 5, busy, just as 8 | (6 << 8) must be read as 8, read-only.
        long native;
        const char* words;
        Fault fault;
    } cases[] = {
        {"SQLite driver, busy", lite, "HY000", 5, "[SQLite]database is locked (5)", Fault::InUse},
        {"SQLite, busy snapshot (extended code)", lite, "HY000", 517, "database is locked", Fault::InUse},
        {"SQLite library, busy", lite, "", 5, "database is locked", Fault::InUse},
        {"SQLite, table locked by another connection", lite, "", 6, "database table is locked", Fault::InUse},
        {"SQLite, full disk", lite, "HY000", 13, "database or disk is full", Fault::DiskFull},
        {"SQLite, read-only file", lite, "", 8, "attempt to write a readonly database", Fault::ReadOnly},
        {"SQLite, read-only folder (extended code)", lite, "", 8 | (6 << 8), "attempt to write a readonly database",
         Fault::ReadOnly},
        {"SQLite, a closed connection", lite, "08003", 21, "Transaction not connected", Fault::ConnectionLost},
        {"SQLite, a constraint", lite, "HY000", 19, "UNIQUE constraint failed: t.a", Fault::RowRefused},
        {"SQLite, a value too big", lite, "", 18, "string or blob too big", Fault::RowRefused},
        {"SQLite, no such table", lite, "HY000", 1, "no such table: korel_x", Fault::MissingObject},
        {"SQLite, no key for the upsert", lite, "", 1,
         "ON CONFLICT clause does not match any PRIMARY KEY or UNIQUE constraint", Fault::MissingKey},
        {"SQLite, a file that is no database", lite, "", 26, "file is not a database", Fault::Statement},
        {"PostgreSQL's native 13 is no full disk", pg, "42601", 13, "syntax error", Fault::Statement},
        {"PostgreSQL, connection gone", pg, "08S01", 35, "SQLExecDirect unable due to the connection lost",
         Fault::ConnectionLost},
        {"PostgreSQL, backend terminated", pg, "57P01", 35,
         "FATAL: terminating connection due to administrator command", Fault::ConnectionLost},
        {"PostgreSQL, server gone, words only", pg, "HY000", 0, "server closed the connection unexpectedly",
         Fault::ConnectionLost},
        {"PostgreSQL, a duplicate key", pg, "23505", 7, "duplicate key value", Fault::RowRefused},
        {"PostgreSQL, a value out of range", pg, "22003", 7, "numeric field overflow", Fault::RowRefused},
        {"PostgreSQL, a key twice in one statement", pg, "21000", 7,
         "ON CONFLICT DO UPDATE command cannot affect row a second time", Fault::RowRefused},
        {"PostgreSQL, no key for the upsert", pg, "42P10", 7,
         "there is no unique or exclusion constraint matching the ON CONFLICT clause", Fault::MissingKey},
        {"PostgreSQL, no such table", pg, "42P01", 7, "relation \"korel_x\" does not exist", Fault::MissingObject},
        {"PostgreSQL, no such column", pg, "42703", 7, "column \"x\" does not exist", Fault::MissingObject},
        {"PostgreSQL, a statement cancelled", pg, "57014", 1, "canceling statement due to statement timeout",
         Fault::Statement},
        {"PostgreSQL's general error is no refused row", pg, "HY000", 1, "internal error", Fault::Statement},
        {"PostgreSQL's native 5 is no SQLite busy", pg, "42601", 5, "syntax error", Fault::Statement},
        {"a refused sign-on is no lost connection", other, "08001", 101, "timeout expired", Fault::Statement},
        {"another server's general error refuses the row", other, "HY000", 1, "value rejected", Fault::RowRefused},
        {"another server's missing table", other, "42S02", 942, "table or view does not exist", Fault::MissingObject},
        {"another server's syntax error", other, "42000", 900, "invalid SQL statement", Fault::Statement},
        {"a server's end of file", ora, "08S01", 3113, "ORA-03113: end-of-file on communication channel",
         Fault::ConnectionLost},
        {"Oracle, a unique constraint", ora, "23000", 1, "ORA-00001: unique constraint violated", Fault::RowRefused},
        // What a state's own rules raise for a row refuses that row, whatever its class.
        {"PostgreSQL, a trigger's own error", pg, "P0001", 7, "ERROR: school closed by the state", Fault::RowRefused},
        {"PostgreSQL, a view's check option", pg, "44000", 7, "new row violates check option for view", Fault::RowRefused},
        {"PostgreSQL, a row-level security policy", pg, "42501", 7,
         "new row violates row-level security policy for table \"korel_school\"", Fault::RowRefused},
        {"PostgreSQL, no privilege on the table", pg, "42501", 7, "permission denied for table korel_school",
         Fault::Statement},
        {"PostgreSQL, a statement it cannot read", pg, "42601", 7, "syntax error at or near", Fault::Statement},
        {"PostgreSQL, a row locked past the lock timeout", pg, "55P03", 7, "canceling statement due to lock timeout",
         Fault::Locked},
        {"PostgreSQL, a deadlock", pg, "40P01", 7, "deadlock detected", Fault::Locked},
        {"PostgreSQL, a rule the statement cannot be used with", pg, "0A000", 7,
         "MERGE is not supported for relations with rules", Fault::Unsupported},
        {"PostgreSQL, a full disk is no row's", pg, "53100", 7, "could not extend file", Fault::Statement},
        {"another server's check option", other, "44000", 1402, "view WITH CHECK OPTION where-clause violation",
         Fault::RowRefused},
        {"another server's driver error", other, "HY010", 0, "Function sequence error", Fault::Statement},
        {"Oracle, a row another session holds", ora, "HY000", 30006, "ORA-30006: resource busy", Fault::Locked},
        {"SQLite, a trigger's RAISE", lite, "", 19 | (7 << 8), "school closed by the state", Fault::RowRefused},
        // What a table's creation finds there already.
        {"SQLite, a table there already", lite, "", 1, "table korel_mdm already exists", Fault::AlreadyThere},
        {"SQLite, a column there already", lite, "", 1, "duplicate column name: tot_b", Fault::AlreadyThere},
        {"PostgreSQL, a table there already", pg, "42P07", 7, "relation \"korel_mdm\" already exists",
         Fault::AlreadyThere},
        {"PostgreSQL, a column there already", pg, "42701", 7, "column \"tot_b\" of relation \"korel_mdm\" already exists",
         Fault::AlreadyThere},
        {"another server's table there already", other, "42S01", 0, "Base table or view already exists",
         Fault::AlreadyThere},
        {"Oracle, a name already used", ora, "HY000", 955, "ORA-00955: name is already used by an existing object",
         Fault::AlreadyThere},
    };
    // Classifying needs no connection, only the three values, so every row runs without a server.
    // EXPECT lets the rows after a failing one still be checked, and the label tells which one
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.dialect.classify(c.state, c.native, c.words), c.fault) << c.label;
}

// The connection section of the settings file: the limits on waiting, how a SQLite file is
// journaled and how a PostgreSQL server is reached, each of them its default where the file gives
// none or no value that is one.
TEST(Settings, TheLimitsOnWaitingTheJournalAndTheReachComeFromTheSettingsFileOrTheirDefaults) {
    // The 1s differ from the defaults 15, 60 and 5, so in the first case a load that left the
    // limits untouched would show.
    faults::Limits keep(1, 1, 1); // puts back what was in force
    using rt::Journal;
    struct Case {
        const char* label;
        const char* text;
        // Filled in the order login, statement, busy, journal, lock, PostgreSQL reach. Fields left
        // out at the end take the defaults of ConnectionLimits itself, so a row for the reach has
        // to spell out the lock timeout of 30 before it. A new field put in the middle of the
        // struct would shift these values.
        rt::ConnectionLimits limits;
    } cases[] = {
        {"no section", "[paths]\ndrive_c=/tmp\n", {15, 60, 5, Journal::Auto}},
        {"all three limits", "[connection]\nlogin_timeout=3\nstatement_timeout=40\nbusy_timeout=2\n",
         {3, 40, 2, Journal::Auto}},
        {"the lock timeout", "[connection]\nlock_timeout=12\n", {15, 60, 5, Journal::Auto, 12}},
        {"one limit, and values that are no number of seconds",
         "[connection]\nstatement_timeout=0\nlogin_timeout=-4\nbusy_timeout=soon\n", {15, 0, 5, Journal::Auto}},
        {"the rollback journal", "[connection]\njournal=rollback\n", {15, 60, 5, Journal::Rollback}},
        {"WAL, spaced and in capitals", "[connection]\njournal = WAL\n", {15, 60, 5, Journal::Wal}},
        {"auto named", "[connection]\njournal=auto\n", {15, 60, 5, Journal::Auto}},
        {"PostgreSQL through its ODBC driver", "[connection]\npostgresql = ODBC\n",
         {15, 60, 5, Journal::Auto, 30, rt::PostgresReach::Odbc}},
        {"PostgreSQL through libpq, named", "[connection]\npostgresql=libpq\n", {15, 60, 5, Journal::Auto}},
        {"a way that is none", "[connection]\npostgresql=jdbc\n", {15, 60, 5, Journal::Auto}},
    };
    // One file is rewritten for all cases. What a case sets must not linger into the next: after
    // login_timeout=3 the following row expects 15 again, so a load starts from the defaults and
    // not from the limits in force.
    const std::string file = testdb::folder() + "/limits.ini";
    for (const auto& c : cases) {
        // The unnamed stream is closed at the end of this statement, so the text is on file before
        // loadFrom reads it.
        std::ofstream(file, std::ios::trunc) << c.text;
        rt::Settings s;
        s.loadFrom(file);
        // Read from the limits in force for the whole program, not from s: loading the file is
        // what puts them in force. In the row with odd values, 0 is a value and is kept, while -4
        // and "soon" fall back to 15 and 5.
        const rt::ConnectionLimits& l = rt::connectionLimits();
        EXPECT_EQ(l.loginSeconds, c.limits.loginSeconds) << c.label;
        EXPECT_EQ(l.statementSeconds, c.limits.statementSeconds) << c.label;
        EXPECT_EQ(l.busySeconds, c.limits.busySeconds) << c.label;
        EXPECT_EQ(l.journal, c.limits.journal) << c.label;
        EXPECT_EQ(l.lockSeconds, c.limits.lockSeconds) << c.label;
        EXPECT_EQ(l.postgres, c.limits.postgres) << c.label;
        // The settings object keeps the same value as the limits in force; the statement timeout
        // is checked for it here.
        EXPECT_EQ(s.connection.statementSeconds, c.limits.statementSeconds) << c.label;
    }
}

// A lock waited for ends with the server's answer before the watch would take the server as stalled.
TEST(Settings, TheLockTimeoutStaysBelowTheStatementTimeout) {
    // A lock timeout at or over the statement timeout is cut to one second below it: 90 within 60
    // gives 59. A lock timeout of 0 sets no bound of its own, so it gives 59 too. With a statement
    // timeout of 0 there is nothing to stay below and the lock value is kept. The result does not
    // drop to 0 when a statement limit exists: 5 within 1 gives 1.
    struct Case {
        int lock, statement, given;
    } cases[] = {{30, 60, 30}, {90, 60, 59}, {0, 60, 59}, {10, 0, 10}, {0, 0, 0}, {5, 1, 1}};
    for (const auto& c : cases) {
        rt::ConnectionLimits l;
        l.lockSeconds = c.lock, l.statementSeconds = c.statement;
        EXPECT_EQ(rt::lockSecondsWithin(l), c.given) << c.lock << " within " << c.statement;
    }
}

// SQLite by default creates a file that is missing when it opens it, so a wrong path would look
// like an empty database. CONNECT has to refuse before that happens, for both kinds of database.
TEST(Connect, ASqliteDataSourceWhoseFileIsNotThereIsRefusedAndNoFileIsMade) {
    struct Case {
        const char* label;
        std::string dbms;
        std::string dsn;
    } cases[] = {{"intermediate database", rt::kOdbcDbms, "T4RXport"}, {"state database", rt::kOracleDbms, "STATE_LITE"}};
    for (const auto& c : cases) {
        const std::string file = testdb::sqliteFile(c.dsn);
        // Removing a file that is not there is no error, so the case starts the same whether or
        // not an earlier test left one.
        std::filesystem::remove(file);
        rt::Transaction t;
        t.DBMS = c.dbms;
        // Both ways of naming the source are filled in, so the same lines serve the state
        // database, named by ServerName, and the intermediate one, named in the connect string.
        t.ServerName = c.dsn;
        t.DBParm = "Connectstring='DSN=" + c.dsn + "'";
        t.connect();
        EXPECT_EQ(t.SQLCode, -1) << c.label;
        EXPECT_FALSE(t.connected()) << c.label;
        EXPECT_NE(t.SQLErrText.find("names the database file " + file + ", which is not there"), std::string::npos)
            << c.label << ": " << t.SQLErrText;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.label;
        // A refused CONNECT is told by SQLCode and the message alone; a fault is kept for a
        // connection that was made and then met trouble.
        EXPECT_EQ(t.fault(), Fault::None) << c.label;
    }
    // The loop has removed the file of the intermediate database, which tests after this one may
    // need. The checks above are EXPECTs, so a failed one does not skip this step.
    testdb::resetIntermediate();
}

TEST(Connect, AServerThatNeverAnswersTheSignOnFailsItWithinTheLoginTimeout) {
    // The first value, the login timeout of 2 seconds, is what this test measures.
    faults::Limits limits(2, 2, 1);
    // Taken by value, since the source and the sign-on are overwritten below while the rest of the
    // entry is kept.
    for (testdb::StateDatabase s : testdb::postgresDatabases()) {
        SCOPED_TRACE(s.label);
        s.dsn = "STALLING";
        s.user = "u";
        s.password = "p";
        rt::Transaction t;
        auto start = Clock::now();
        testdb::connectState(t, s);
        double took = faults::secondsSince(start);
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_FALSE(t.connected());
        EXPECT_NE(t.SQLErrText.find("timeout expired"), std::string::npos) << t.SQLErrText;
        // The lower bound shows that the sign-on was waited for and not refused at once; the upper
        // one leaves room for a slow machine and still fails a wait that the limit does not end.
        EXPECT_GE(took, 1.5);
        EXPECT_LT(took, 8.0);
    }
}

// The server on each of its reaches.
class ServerFaults : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        // A skip inside reset() only returns from reset(), so SetUp has to stop by itself or it
        // would go on to connect.
        if (IsSkipped()) return;
        testdb::connectState(t, GetParam());
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        testdb::exec(t, "CREATE TABLE KOREL_T (A NUMERIC(6,0));\n");
        // The server process behind this very connection, which the freezing test stops. It
        // changes with each new connection, so it must be read again after a reconnect.
        pid = faults::backendPid(t);
        ASSERT_GT(pid, 0) << t.SQLErrText;
    }
    // The frozen server test depends on this value in more places than its name shows: the idle
    // wait of 2.5 s must be longer, pg_sleep(1) shorter, and the expected message says "2
    // seconds".
    static constexpr int kStatementSeconds = 2;
    faults::Limits limits{5, kStatementSeconds, 1}; // before the connection: its watch takes the statement timeout
    // Declared after limits, so it is destroyed first and the connection is gone before the
    // earlier limits come back.
    rt::Transaction t;
    int pid = 0;
};

TEST_P(ServerFaults, AFrozenServerFailsTheStatementWithinTheStatementTimeout) {
    // An idle connection and a statement that answers within the limit are not taken as stalled.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::vector<Value> into;
    t.selectInto("SELECT pg_sleep(1)", {}, into);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(t.fault(), Fault::None);

    faults::Freeze freeze(pid, std::chrono::seconds(30));
    ASSERT_TRUE(freeze.frozen());
    auto start = Clock::now();
    t.selectInto("SELECT COUNT(*) FROM KOREL_T", {}, into);
    double took = faults::secondsSince(start);
    EXPECT_EQ(t.SQLCode, -1);
    // Stalled, not ConnectionLost: the server still exists and the connection was given up from
    // this side when the limit ran out.
    EXPECT_EQ(t.fault(), Fault::Stalled);
    EXPECT_EQ(t.SQLErrText, "The database server of STATE_PG did not answer within 2 seconds (statement_timeout); "
                            "the connection to it was closed.");
    EXPECT_EQ(t.faultReason(), t.SQLErrText);
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 8.0);
    // The connection is closed: the next statement fails at once, for the same reason.
    start = Clock::now();
    t.execute("INSERT INTO KOREL_T VALUES (1)");
    EXPECT_EQ(t.SQLCode, -1);
    // Sent to the frozen server, it would wait the whole statement timeout.
    EXPECT_LT(faults::secondsSince(start), kStatementSeconds - 0.5);
    // A commit on the closed connection must fail as well, or the caller would take the refused
    // insert for stored.
    t.commit();
    EXPECT_EQ(t.SQLCode, -1);
}

TEST_P(ServerFaults, ALostConnectionIsKnownAndItsUncommittedWorkIsNotReportedCommitted) {
    // A second session, which outlives the one it terminates and can look at the table afterwards.
    rt::Transaction admin;
    testdb::connectState(admin, testdb::postgresState());
    // Committed at once after the loss, or after a statement that met it: the driver reports the
    // commit of nothing as done in the second case.
    for (bool statementFirst : {false, true}) {
        SCOPED_TRACE(statementFirst ? "a statement first" : "the commit at once");
        // The second pass starts with the connection the first one lost, so each pass signs on
        // anew and asks for its own backend.
        t.disconnect();
        testdb::connectState(t, GetParam());
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        int backend = faults::backendPid(t);
        t.execute("INSERT INTO KOREL_T VALUES (7)");
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        ASSERT_TRUE(faults::terminateBackend(admin, backend)) << admin.SQLErrText;
        if (statementFirst) {
            t.execute("INSERT INTO KOREL_T VALUES (8)");
            EXPECT_EQ(t.SQLCode, -1);
        }
        t.commit();
        EXPECT_EQ(t.SQLCode, -1) << t.SQLErrText;
        EXPECT_EQ(t.fault(), Fault::ConnectionLost) << t.SQLErrText;
        EXPECT_EQ(t.faultReason(), "The connection to STATE_PG was lost.");
        t.clearPassingFault(); // a lost connection stays lost
        EXPECT_EQ(t.fault(), Fault::ConnectionLost);
        std::vector<Value> into;
        // Another session sees only committed rows. The server drops the open transaction of a
        // terminated backend, so the 7 must be missing in both passes.
        admin.selectInto("SELECT COUNT(*) FROM KOREL_T", {}, into);
        ASSERT_EQ(admin.SQLCode, 0) << admin.SQLErrText;
        EXPECT_EQ(into[0].number(), 0) << "nothing of the lost connection's work is in the table";
    }
}

// The label becomes part of the test's name, so labels must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Reaches, ServerFaults, ::testing::ValuesIn(testdb::postgresDatabases()),
                         [](const auto& p) { return p.param.label; });

TEST(FileInUse, AStatementWaitsTheBusyTimeoutAndTheConnectionKnowsTheFileIsHeld) {
    faults::Limits limits(5, 5, 1);
    struct Case {
        const char* label;
        std::string dbms, dsn, says;
    } cases[] = {
        {"intermediate database", rt::kOdbcDbms, "T4RXport", "The intermediate database "},
        {"state database", rt::kOracleDbms, "STATE_LITE", "The database "},
    };
    for (const auto& c : cases) {
        const std::string file = testdb::sqliteFile(c.dsn);
        auto connect = [&](rt::Transaction& t) {
            t.DBMS = c.dbms;
            t.ServerName = c.dsn;
            t.DBParm = "Connectstring='DSN=" + c.dsn + "'";
            t.connect();
        };
        // CONNECT refuses a missing file, so one is made first; SQLite takes an empty file as an
        // empty database. Truncating also drops a KOREL_T left from before, on which the CREATE
        // TABLE would fail.
        std::ofstream(file, std::ios::trunc).flush();
        rt::Transaction t;
        connect(t);
        ASSERT_EQ(t.SQLCode, 0) << c.label << ": " << t.SQLErrText;
        testdb::exec(t, "CREATE TABLE KOREL_T (A INT);\n");
        faults::FileHolder other(file, 60);
        // Without the lock really held the insert would succeed and the checks below would mean
        // nothing.
        ASSERT_TRUE(other.held()) << c.label;
        auto start = Clock::now();
        t.execute("INSERT INTO KOREL_T VALUES (1)");
        double took = faults::secondsSince(start);
        EXPECT_EQ(t.SQLCode, -1) << c.label;
        EXPECT_NE(t.SQLErrText.find("database is locked"), std::string::npos) << c.label << ": " << t.SQLErrText;
        EXPECT_EQ(t.fault(), Fault::InUse) << c.label;
        EXPECT_EQ(t.faultReason(), c.says + file + " is in use by another program.") << c.label;
        // The busy timeout of 1 s: waited, not failed at once (and the driver may wait it twice).
        EXPECT_GE(took, 0.9) << c.label;
        EXPECT_LT(took, 6.0) << c.label;
        // Once the other program has let go, the file can be written again.
        other.release();
        // The order matters: the file is let go, the failed transaction is ended, and only then is
        // the fault cleared. InUse is a passing fault and goes back to None on the same
        // connection, unlike ConnectionLost, which clearPassingFault leaves in place.
        t.rollback();
        t.clearPassingFault();
        EXPECT_EQ(t.fault(), Fault::None) << c.label;
        t.execute("INSERT INTO KOREL_T VALUES (1)");
        EXPECT_EQ(t.SQLCode, 0) << c.label << ": " << t.SQLErrText;
    }
}

} // namespace
