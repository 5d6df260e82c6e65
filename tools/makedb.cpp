// t4rx-makedb: makes the intermediate template, a state's empty tables or a synthetic state database
// on a data source.
//   t4rx-makedb --intermediate DSN
//   t4rx-makedb --intermediate-1.2 DSN
//   t4rx-makedb --tables DSN [--user U]
//   t4rx-makedb --state DSN [--user U] --schools N [--years 2009-10,2010-11] [--seed S]
// With --user, the password is $T4RX_PASSWORD when set, else the first line of standard input: never
// an argument, which every user of the machine could read in the process list.
// A SQLite data source whose file is not there gets an empty file first (a transfer never makes one).
// The state gets every table of its DDL scripts (schema/state_*.sql, state_extra.sql). The
// intermediate template also gets, empty, the release 1.2 school tables and the village tables that
// the fixed-stage and village transfers copy (and the table-driven ones name), where it lacks them,
// so that every transfer of the demo finds its tables. --intermediate-1.2 makes a file of release
// 1.2 instead: the 26 school tables of the fixed-stage transfers in their release 1.2 layout
// (transfers/stages/release12_layout.h), and the village tables.
// Both say on stdout how many tables they made. Exit code 0 on success; otherwise the failing
// statement and the database's message on stderr.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/data/data_source.h"
#include "schema/layout.h"
#include "schema/statedata.h"
#include "transfers/stages/release12_layout.h"

namespace makedb {
// The layouts of the release 1.2 school tables and of the village tables, built into the program.
std::vector<std::pair<std::string_view, std::string_view>> transferLayoutTexts();
} // namespace makedb

namespace {

// The usage on err with status 2, or, asked for with --help, on stdout with status 0.
int usage(std::FILE* to = stderr) {
    std::fprintf(to,
                 "usage: t4rx-makedb --intermediate DSN\n"
                 "       t4rx-makedb --intermediate-1.2 DSN\n"
                 "       t4rx-makedb --tables DSN [--user U]\n"
                 "       t4rx-makedb --state DSN [--user U] --schools N [--years Y1,Y2] [--seed S]\n"
                 "       t4rx-makedb --help\n"
                 "  --intermediate DSN  the intermediate database's tables, on the data source DSN\n"
                 "  --intermediate-1.2 DSN\n"
                 "                      the tables of an intermediate database of release 1.2, on DSN\n"
                 "  --tables DSN        every table of a state, empty, on DSN (the DDL of /usr/share/t4rx/state_*.sql)\n"
                 "  --state DSN         a generated state on DSN: every table, the exported ones filled\n"
                 "  --user U            sign on to DSN as U; the password is read from $T4RX_PASSWORD, else from the\n"
                 "                      first line of standard input\n"
                 "  --schools N         the generated state's number of schools (1 to 1000000)\n"
                 "  --years Y1,Y2       its academic years (default 2009-10,2010-11)\n"
                 "  --seed S            its values: the same seed gives the same values (default 1)\n"
                 "A SQLite data source whose file is not there gets an empty file first.\n");
    return to == stderr ? 2 : 0;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "t4rx-makedb: %s\n", what.c_str());
    return 1;
}

std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> out;
    size_t b = 0;
    for (size_t e; (e = s.find(',', b)) != std::string::npos; b = e + 1) out.push_back(s.substr(b, e - b));
    out.push_back(s.substr(b));
    return out;
}

// Creates each of those tables the connected intermediate database lacks, counting them in made.
bool createTransferTables(rt::Transaction& t, int& made, std::string& error) {
    for (const auto& [name, text] : makedb::transferLayoutTexts()) {
        std::vector<schema::TableLayout> layouts;
        if (!schema::parseLayout(text, layouts, error)) {
            error = std::string(name) + ": " + error;
            return false;
        }
        for (const schema::TableLayout& l : layouts) {
            std::vector<rt::Value> n;
            t.selectInto("SELECT COUNT(*) FROM " + schema::upper(l.name), {}, n);
            if (t.SQLCode == 0) continue; // there already
            t.rollback();
            for (const std::string& stmt : statedata::splitStatements(schema::intermediateDdl({l}))) {
                t.executeImmediate(stmt);
                if (t.SQLCode != 0) {
                    error = stmt.substr(0, 60) + "...: " + t.SQLErrText;
                    return false;
                }
            }
            ++made;
        }
    }
    return true;
}

// The release 1.2 school tables, counted in made.
bool createRelease12Tables(rt::Transaction& t, int& made, std::string& error) {
    std::vector<schema::TableLayout> layouts = stages::release12Layouts(error);
    if (layouts.empty()) return false;
    for (const std::string& stmt : statedata::splitStatements(schema::intermediateDdl(layouts))) {
        t.executeImmediate(stmt);
        if (t.SQLCode != 0) {
            error = stmt.substr(0, 60) + "...: " + t.SQLErrText;
            return false;
        }
    }
    made = static_cast<int>(layouts.size());
    return true;
}

// The password of the user: $T4RX_PASSWORD, else a line of standard input (not echoed on a terminal).
std::string readPassword() {
    if (const char* p = std::getenv("T4RX_PASSWORD")) return p;
    bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fprintf(stderr, "Password: ");
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The tool makes databases: the empty file a SQLite data source names, where it is not there yet.
bool makeMissingFile(const std::string& dsn, std::string& error) {
    rt::DataSource ds = rt::findDataSource(dsn);
    if (rt::missingFile(ds).empty()) return true;
    std::ofstream f(ds.database);
    if (f) return true;
    error = "cannot make the database file " + ds.database + " of " + dsn;
    return false;
}

bool positiveNumber(const std::string& s, long max) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    long v = std::atol(s.c_str());
    return v >= 1 && v <= max;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode, dsn, user, schools, years, seed;
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        if (k == "--help") return usage(stdout);
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (k == "--intermediate" || k == "--intermediate-1.2" || k == "--tables" || k == "--state") {
            if (!mode.empty()) return usage();
            mode = k;
            dsn = v;
        } else if (k == "--user") user = v;
        else if (k == "--password")
            return fail("--password is not taken: give the password in T4RX_PASSWORD or on standard input");
        else if (k == "--schools") schools = v;
        else if (k == "--years") years = v;
        else if (k == "--seed") seed = v;
        else return usage();
    }
    if (mode.empty() || dsn.empty()) return usage();
    // The name goes into a connect string between quotes: no quote or separator may end it early.
    if (dsn.find_first_of("';{}=") != std::string::npos) return fail("the data source name '" + dsn + "' holds ' ; { } or =");

    rt::Transaction t;
    std::string error;
    if (!makeMissingFile(dsn, error)) return fail(error);
    if (mode == "--intermediate" || mode == "--intermediate-1.2") {
        if (!user.empty() || !schools.empty() || !years.empty() || !seed.empty()) return usage();
        t.DBMS = rt::kOdbcDbms;
        t.DBParm = "Connectstring='DSN=" + dsn + "'";
        t.connect();
        if (t.SQLCode != 0) return fail("cannot connect to " + dsn + ": " + t.SQLErrText);
        int made = 0, more = 0;
        bool ok = mode == "--intermediate" ? statedata::createIntermediateTemplate(t, error, &made)
                                           : createRelease12Tables(t, made, error);
        if (!ok || !createTransferTables(t, more, error)) return fail(error);
        std::printf("t4rx-makedb: %d tables\n", made + more);
        return 0;
    }

    // The state's data source, signed on to as the user given.
    const auto connectState = [&] {
        t.DBMS = rt::kOracleDbms;
        t.ServerName = dsn;
        t.LogID = user;
        t.LogPass = user.empty() ? std::string() : readPassword();
        t.connect();
        return t.SQLCode == 0;
    };
    if (mode == "--tables") {
        if (!schools.empty() || !years.empty() || !seed.empty()) return usage();
        if (!connectState()) return fail("cannot connect to " + dsn + ": " + t.SQLErrText);
        int made = 0, extra = 0;
        if (!statedata::createStateTables(t, error, &made) || !statedata::createStateExtra(t, error, &extra))
            return fail(error);
        std::printf("t4rx-makedb: %d tables\n", made + extra);
        return 0;
    }

    statedata::Options o;
    if (!positiveNumber(schools, 1000000)) return fail("--schools takes a number of schools from 1 to 1000000");
    o.schools = std::atoi(schools.c_str());
    if (!years.empty()) o.years = splitComma(years);
    if (!seed.empty()) {
        if (!positiveNumber(seed, 999999999)) return fail("--seed takes a positive number");
        o.seed = static_cast<unsigned>(std::atol(seed.c_str()));
    }
    if (!connectState()) return fail("cannot connect to " + dsn + ": " + t.SQLErrText);
    statedata::Summary s;
    int made = 0, extra = 0;
    if (!statedata::createStateTables(t, error, &made) || !statedata::createStateExtra(t, error, &extra) ||
        !statedata::fillState(t, o, &s, error))
        return fail(error);
    long rows = 0;
    for (const auto& [name, n] : s.rows) rows += n;
    std::printf("t4rx-makedb: %d tables, %ld rows in %zu of them, %zu districts, %zu schools\n", made + extra, rows,
                s.rows.size(), s.districts.size(), s.schools.size());
    return 0;
}
