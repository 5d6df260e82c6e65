#pragma once
// Databases for the demo and for tests: the intermediate database template and a synthetic state
// database with every table of the state, its 64 exported tables filled with well-formed codes and
// a year's statistics.
// The DDL scripts are built into the library, so no file is looked up at run time.
// GUI thread or any one thread per transaction, like rt::Transaction.
//
// The synthetic state (all codes fixed-width text, each beginning with its parent's code):
//   state "09"; district DistCd = "09" + 2 digits ("0901", "0902", ...);
//   block and educational block BlkCd 6 = district + 2; panchayat PanCd 9 = block + 3;
//   cluster CluCd 10 = block + 4; village VilCd 9 = block + 3; habitation HabCd 11 = village + 2;
//   school SchCd 11 = village + 2; city, municipality, constituency (7) = district + 3.
// The yearly tables hold rows for every school (or habitation, or district) and every year given,
// one per combination of the further key columns: ITEMIDGROUP, ITEMID, MEDIUM, CODEID and the like
// 1-2, CASTEID 1-3 (in ENRAGEBYCASTE 0-3, 0 being all castes, with AGEID 5-6), SLNO 1-3, TCHCAT_ID
// 1-2, VARID 1-4 (KOREL_SUPPVAR: VISIBLE_YN 1 for VARID 1 and 3, 2 for 2 and 4). The district
// population table's 11-character DISTCD is the district code followed by seven zeros; BVHCODE is a
// habitation code. Lookup tables hold a few rows each. Code tables carry INITYEAR no later than the
// first year. A few rows hold nulls in nullable columns (KEYVAR.SCHSTATUS among them); codes and
// names of places are never null. Districts: one per thousand schools, at least two, unless
// the options name their number (at most 99). Names and other free texts are written partly in Devanagari,
// some at the full width of their column in characters, and partly with quotes.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/transaction.h"
#include "schema/layout.h"

namespace statedata {

struct Options {
    int schools = 100;                                 // number of schools; sizes everything else
    int districts = 0;                                 // 0: one per thousand schools, at least two
    std::vector<std::string> years{"2009-10", "2010-11"};
    unsigned seed = 1;                                 // the same seed gives the same values
};

// What fillState wrote.
struct Summary {
    std::map<std::string, long> rows;     // rows per table, upper-case table name
    std::vector<std::string> districts;   // district codes, in order
    std::vector<std::string> schools;     // school codes, in order
};

// The layout of the 64 tables (schema/tables.txt).
const std::vector<schema::TableLayout>& tables();

// The embedded scripts: "intermediate", "state_sqlite", "state_postgres", "state_oracle", "state_extra".
std::string_view script(std::string_view name);

// The statements of a script: separated by ';' at a line end; lines starting with -- are comments.
std::vector<std::string> splitStatements(std::string_view script);

// Each of these runs on a connected transaction and returns true on success; on failure false, with
// error holding the statement's beginning and the database's own message. DDL is committed as it
// runs (Transaction::executeImmediate). tablesMade, when given, is set to the number of tables the
// script made, also those made before a failure.

// The intermediate template's tables, as an older file has them (schema/intermediate.sql).
bool createIntermediateTemplate(rt::Transaction& t, std::string& error, int* tablesMade = nullptr);
// Every table of the layouts that the program reads or writes on the state's server (the 64 exported
// tables, the release 1.2 school tables, the village tables and the older Vanu2k_ tables), in the
// DDL for the connection's target (schema/state_sqlite.sql, state_postgres.sql, state_oracle.sql).
bool createStateTables(rt::Transaction& t, std::string& error, int* tablesMade = nullptr);
// The stand-in for the dictionary view of users that the console reads (schema/state_extra.sql); on
// Oracle, whose own view it is, nothing.
bool createStateExtra(rt::Transaction& t, std::string& error, int* tablesMade = nullptr);
// Fills the 64 state tables in one transaction with prepared many-row inserts and commits;
// rolls back and returns false on the first failure. summary may be null.
bool fillState(rt::Transaction& t, const Options& options, Summary* summary, std::string& error);

} // namespace statedata
