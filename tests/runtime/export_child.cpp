// The program the kill test runs and kills: the export of killexport::definition() from the state
// data source named on the command line into the intermediate database T4RXport, telling on its
// standard output the rows written (and committed) after each block, and at its end the code, the
// fault that ended it ("fault " and the sentence, empty when none) and the message.
//   export_child STATE_DSN [USER PASSWORD] [odbc]   (ODBCINI names the data sources; odbc: a
//                                                   PostgreSQL server reached through its driver)
#include <cstdio>
#include <string>

#include "kill_export.h"
#include "runtime/pipeline/engine.h"
#include "runtime/data/transaction.h"

namespace {

class Telling : public rt::pipe::Pipeline {
protected:
    void pipeMeter() override {
        std::printf("written %ld\n", RowsWritten);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[argc - 1]) == "odbc") {
        rt::ConnectionLimits l = rt::connectionLimits();
        l.postgres = rt::PostgresReach::Odbc;
        rt::setConnectionLimits(l);
        --argc;
    }
    if (argc != 2 && argc != 4) return 2;
    rt::Transaction state, inter;
    state.DBMS = rt::kOracleDbms;
    state.ServerName = argv[1];
    if (argc == 4) {
        state.LogID = state.UserID = argv[2];
        state.LogPass = argv[3];
    }
    state.connect();
    inter.DBMS = rt::kOdbcDbms;
    inter.DBParm = "Connectstring='DSN=T4RXport'";
    inter.connect();
    if (state.SQLCode != 0 || inter.SQLCode != 0) {
        std::fprintf(stderr, "connect: %s%s\n", state.SQLErrText.c_str(), inter.SQLErrText.c_str());
        return 1;
    }
    Telling p;
    rt::pipe::ErrorRows errors;
    int code = p.run(killexport::definition(), state, inter, errors, {rt::Value(killexport::kYear)});
    std::printf("done %d %ld\n", code, p.RowsWritten);
    std::printf("fault %s\n", rt::Transaction::firstFaultReason({&state, &inter}).c_str());
    std::printf("error %s\n", p.lastError.c_str());
    return code == rt::pipe::kOk ? 0 : 1;
}
