#pragma once
// Data sources for tests. Each test process writes its own odbc.ini (ODBCINI) in a temporary
// folder before any ODBC call, and registers the drivers in a folder of its own there (ODBCSYSINI:
// <folder>/system, with an empty odbc.ini and the drivers' logs off):
//   T4RXport    - the intermediate database, a SQLite file in that folder
//   STATE_LITE  - a state database, a SQLite file in that folder
//   STATE_PG    - a state database on the test PostgreSQL server, a database of this process's own
//                 (present only when T4RX_PG_PORT is set, as the test command sets it), a state
//                 database twice: reached through libpq ("postgres") and through its ODBC driver
//                 ("postgres_odbc")
//   STATE_PG_WIN1252 - the same database, its client speaking WIN1252
//   STALLING    - a PostgreSQL data source whose server takes connections and never answers: a
//                 socket of this process that listens and never accepts
// The PostgreSQL login comes from T4RX_PG_HOST, T4RX_PG_PORT, T4RX_PG_USER, T4RX_PG_PASSWORD.
#include <ostream>
#include <string>
#include <vector>

#include "runtime/data/transaction.h"

namespace testdb {

struct StateDatabase {
    std::string label;  // "sqlite", "postgres" or "postgres_odbc", for test names
    std::string dsn;
    std::string user, password;
    rt::PostgresReach reach = rt::PostgresReach::Libpq; // a PostgreSQL one: how it is reached
};

inline void PrintTo(const StateDatabase& t, std::ostream* os) { *os << t.label; }

// Called once by the test main.
void setUp();
void tearDown();

const std::string& folder();                 // the process's temporary folder
std::string systemOdbcIni();                 // the system's odbc.ini of the process: <folder>/system/odbc.ini
std::string sqliteFile(const std::string& dsn); // the file behind a SQLite data source
bool havePostgres();
const std::string& postgresDatabase();      // the database of STATE_PG on the test server
const StateDatabase& sqliteState();
const StateDatabase& postgresState();     // reached through libpq, as the program reaches it by default
const StateDatabase& postgresOdbcState(); // the same database through its ODBC driver
// SQLite and PostgreSQL on both reaches. reset() skips the current test for PostgreSQL when the
// server is not there.
std::vector<StateDatabase> stateDatabases();
// PostgreSQL on both reaches, for a test of the server alone.
std::vector<StateDatabase> postgresDatabases();
// Whether the state database is a PostgreSQL one (either reach).
bool isPostgres(const StateDatabase& t);

// Empties a state database (call it from SetUp, before anything else; it may skip the test): leaves an
// empty SQLite file in place of the old one, or drops every table of the PostgreSQL database. A
// PostgreSQL one's reach is put in force for every connection the test makes after it (the
// program's own, a sign-on's), as the setting [connection] postgresql would; each test begins with
// the default reach.
void reset(const StateDatabase& t);
// Leaves an empty intermediate database file in place of the old one.
void resetIntermediate();

// Whether t is connected to the test PostgreSQL server (one of its data sources), as a test that
// writes a server's own SQL needs to know.
bool isPostgres(const rt::Transaction& t);

// Connects t as the system does: the state as "O72 ORACLE v7.2" (ServerName = dsn) by the state
// database's reach, the intermediate database as "ODBC" with DBParm "Connectstring='DSN=T4RXport'".
void connectState(rt::Transaction& t, const StateDatabase& s);
void connectIntermediate(rt::Transaction& t);

// Runs statements (separated by ';' at line ends) on a connected transaction and commits; fails the
// current test with the database's message on the first error.
void exec(rt::Transaction& t, const std::string& script);

} // namespace testdb
