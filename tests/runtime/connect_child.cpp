// The program the odbc.ini tests run as another user: connects the data source named on the command
// line as the intermediate database is connected (DBMS "ODBC") and, when it connects, runs the
// singleton statement given. It tells on its standard output "connect " and the SQLCode, then either
// the SQLErrText or "select ", the SQLCode and the first value (or the SQLErrText).
//   connect_child DSN SQL      (ODBCINI names the data sources)
#include <cstdio>
#include <string>

#include "runtime/data/transaction.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    rt::Transaction t;
    t.DBMS = rt::kOdbcDbms;
    t.DBParm = std::string("Connectstring='DSN=") + argv[1] + "'";
    t.connect();
    std::printf("connect %ld\n", t.SQLCode);
    if (t.SQLCode != 0) {
        std::printf("%s\n", t.SQLErrText.c_str());
        return 0;
    }
    std::vector<rt::Value> row;
    t.selectInto(argv[2], {}, row);
    std::printf("select %ld %s\n", t.SQLCode, t.SQLCode == 0 && !row.empty() ? row[0].text().c_str() : t.SQLErrText.c_str());
    t.disconnect();
    return 0;
}
