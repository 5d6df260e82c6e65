#pragma once
// Transaction objects and the embedded SQL of the scripts. A transaction holds one ODBC connection.
// No call throws: each sets SQLCode (0 done, 100 no row, -1 failed) and SQLErrText (the database's
// own message) for the caller to read, as the scripts expect. GUI thread only, like the scripts.
#include "dialect.h"
#include "odbc.h"
#include "value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

inline constexpr const char* kOracleDbms = "O72 ORACLE v7.2";
inline constexpr const char* kOdbcDbms = "ODBC";

// Binding of host values and reading of result columns, shared by the statements above.
namespace sqlio {
struct BoundParams {
    std::vector<std::string> texts;
    std::vector<long long> ints;
    std::vector<double> reals;
    std::vector<SQLLEN> ind;
};
odbc::Diag bindParams(const odbc::Stmt& st, const std::vector<Value>& in, BoundParams& keep);
// Reads every column of the current row as Value (numbers as numbers, the rest as text).
odbc::Diag readRow(const odbc::Stmt& st, std::vector<Value>& out);
} // namespace sqlio

class Transaction {
public:
    Transaction() = default;
    ~Transaction(); // disconnects without committing, as the runtime does when an object goes
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Logon properties.
    std::string DBMS, Database, ServerName, UserID, LogID, LogPass, DBParm;
    // Outcome of the last statement.
    long SQLCode = 0;
    long SQLDBCode = 0;     // the database's native code of the last failure
    long SQLNRows = 0;      // rows touched by the last INSERT/UPDATE/DELETE
    std::string SQLErrText; // the database's message for the last failure
    std::string SQLState;   // SQLSTATE of the last failure

    // CONNECT USING: "ODBC" connects the data source that DBParm's Connectstring names;
    // "O72 ORACLE v7.2" the data source ServerName with LogID and LogPass.
    void connect();
    void disconnect();
    bool connected() const { return static_cast<bool>(dbc_); }

    // The data source of the current connection, and the dialect read from its driver.
    const std::string& dataSource() const { return dsn_; }
    Target target() const { return target_; }
    SQLHDBC hdbc() const { return dbc_.get(); }

    // Singleton SELECT ... INTO: 0 one row read into `into`, 100 no row, -1 failed or several rows.
    void selectInto(std::string_view sql, const std::vector<Value>& in, std::vector<Value>& into);
    // INSERT, UPDATE, DELETE with host variables ("?" or ":name", bound by position).
    void execute(std::string_view sql, const std::vector<Value>& in = {});
    // EXECUTE IMMEDIATE of a statement built at run time. DDL is committed at once, as Oracle does.
    void executeImmediate(std::string_view sql);
    void commit();
    void rollback();

    // Sets the outcome from ODBC diagnostics (used by cursors and the pipeline engine).
    void setOutcome(const odbc::Diag& d);
    void setOk(long code = 0);
    void setFailure(std::string text, std::string state = {}, long native = 0);

    // Prepares a statement in the connection's dialect; returns an empty handle on failure
    // (the outcome then says why).
    odbc::Stmt prepare(std::string_view sql, std::vector<std::string>* hostNames = nullptr);
    // Prepares, binds the host values and executes; an empty handle on failure (the outcome says why).
    // keep holds the bound values and must live as long as the statement is read.
    odbc::Stmt run(std::string_view sql, const std::vector<Value>& in, sqlio::BoundParams& keep);

private:
    bool buildConnectString(std::string& out);
    odbc::Dbc dbc_;
    std::string dsn_;
    Target target_ = Target::Other;
};

// DECLARE ... CURSOR FOR, OPEN, FETCH INTO, CLOSE on one transaction.
class Cursor {
public:
    Cursor(Transaction& t, std::string sql) : t_(t), sql_(std::move(sql)) {}
    ~Cursor() { close(); }
    void open(const std::vector<Value>& in = {}); // SQLCode 0 when open
    void fetch(std::vector<Value>& into);         // 0 a row, 100 no row left, -1 failed
    void close();

private:
    Transaction& t_;
    std::string sql_;
    sqlio::BoundParams keep_; // the bound values, read while the cursor is fetched
    odbc::Stmt stmt_;
};


// Data source names compare without regard to case: the name as odbc.ini spells it, or the
// name given when none matches.
std::string canonicalDataSource(std::string_view name);

// The data source named in a DBParm of the form "Connectstring='DSN=...'"; empty when it names none.
std::string dataSourceFromDbParm(std::string_view dbparm);

} // namespace rt
