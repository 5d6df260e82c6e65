#pragma once
// What a database speaks, apart from how it is reached (connection.h): one object per dialect
// (Oracle, PostgreSQL, SQLite, another server), given by the connection. Each class holds the whole
// of its database's knowledge: the rewrites and quoting of statements, its upsert and the way a block
// of rows is written, the formatting of values in its statements, what it refuses of a text or a
// number, the streaming read of a source, the kinds of its failures and their words. Engine,
// writer, row set, console and transfers ask it, never which database it is. The objects hold no
// state; any thread, but a call that takes a connection runs on that connection's thread.
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/fault.h"
#include "runtime/db/statement.h"

namespace rt {

class Connection;

// How a block of rows is written by key.
enum class BlockWay {
    RerunPrepared, // the one-row upsert, prepared once, run row after row as a parameter array
    OneStatement,  // the whole block as one statement of its values, sent whole
    MergeArray,    // the one-row MERGE as a parameter array of the whole block in one request
};

// How the width of a text column is measured.
enum class WidthUnit { Characters, Bytes };

// One column of a block of rows, as a parameter array reads it: row r at data + r * width, ind[r].
struct BlockColumn {
    SQLSMALLINT cType = SQL_C_CHAR; // SQL_C_CHAR, SQL_C_SBIGINT, SQL_C_DOUBLE or SQL_C_TYPE_TIMESTAMP
    bool number = false;            // a number carried as text or as a double into a number column
    const char* data = nullptr;
    SQLLEN width = 0;
    const SQLLEN* ind = nullptr;
};

class Dialect;
const Dialect& oracleDialect();
const Dialect& postgresDialect();
const Dialect& sqliteDialect();
// A server of no known dialect: names as written, the standard's MERGE.
const Dialect& genericDialect();

class Dialect {
public:
    virtual ~Dialect() = default;

    // Its name, for messages and logs ("PostgreSQL"); nothing decides by it.
    virtual const char* name() const = 0;

    // --- statements ---
    // A statement of the system's, written in Oracle's words, in this dialect's words.
    virtual std::string rewrite(std::string_view sql) const = 0;
    // A table or column name as this dialect reads it whatever its letter case.
    virtual std::string quoteIdentifier(std::string_view name) const = 0;
    // Whether the database commits DDL on its own (Oracle): the runtime then leaves it to it.
    virtual bool ddlCommitsItself() const { return false; }
    // Whether the database has its own Dba_Users dictionary view (Oracle), where another keeps a
    // table of that name for the console's tablespace query.
    virtual bool hasUserDictionary() const { return false; }
    // The statements that set up a session once it is connected, in autocommit mode: a statement
    // waiting for a row another session holds fails after lockSeconds (0: no limit). None by default.
    virtual std::vector<std::string> sessionSetup(int lockSeconds) const {
        (void)lockSeconds;
        return {};
    }
    // The statement that makes the constraints of the transaction it begins checked at each
    // statement, those declared to be checked at the commit too; "" where the database has none.
    virtual std::string checkConstraintsNow() const { return {}; }

    // --- writing blocks of rows by key ---
    virtual BlockWay blockWay() const = 0;
    // The clause that makes an INSERT of the columns an upsert by the key columns (names as
    // quoteIdentifier gives them), for the RerunPrepared and OneStatement ways; "" for another way.
    virtual std::string conflictClause(const std::vector<std::string>& keys,
                                       const std::vector<std::string>& others) const;
    // The MergeArray way: the upsert of one row by its key columns (names as quoteIdentifier gives
    // them; key[i] marks a key column): the row whose key is there is updated, else the row
    // inserted. params receives, for each "?" in order, the column whose value it takes. "" for
    // another way.
    virtual std::string mergeRow(std::string_view table, const std::vector<std::string>& columns,
                                 const std::vector<bool>& key, std::vector<size_t>& params) const;
    // The OneStatement way: the statement that upserts a block of rows of the columns into table
    // (columns: their names; tail: conflictClause), whatever its number of rows; its parameter k
    // (from 0), a text, holds column k's values (blockValues). Empty for another way.
    virtual std::string blockStatement(std::string_view table, const std::vector<std::string>& columns,
                                       std::string_view tail, const std::vector<BlockColumn>& values) const;
    // The OneStatement way: out receives the text of the parameter that holds rows [first, first +
    // count) of column b.
    virtual void blockValues(std::string& out, const BlockColumn& b, size_t first, size_t count) const;

    // --- what the database refuses of a value ---
    virtual WidthUnit widthUnit() const { return WidthUnit::Characters; }
    // Whether a text value may hold a NUL byte.
    virtual bool holdsNul() const { return true; }
    // Whether a number must fit the digits its column declares (false: any whole number of 64 bits
    // is kept exactly whatever the column declares).
    virtual bool keepsDeclaredDigits() const { return true; }
    // Whether the connection refuses a text that is not valid UTF-8 (it may ask the connection).
    virtual bool refusesInvalidUtf8(Connection& c) const;

    // --- reading a source ---
    // The statement a pipeline reads a retrieval through, rows at a time: text is the retrieval in
    // this dialect's words, its host variables "?". The retrieval itself unless the dialect streams
    // it its own way. nullptr on failure, failure then saying why.
    virtual std::unique_ptr<Statement> prepareRead(Connection& c, const std::string& text, size_t rows,
                                                   odbc::Diag& failure) const;

    // --- failures ---
    // The kind of a failure: state its SQLSTATE ("" when the backend has none), native its own
    // code, words its message. Never Stalled: only the connection's watch knows that.
    virtual Fault classify(std::string_view state, long native, std::string_view words) const = 0;
    // After a statement was refused inside the open transaction: whether the transaction still holds
    // what was written in it before (it may ask the connection).
    virtual bool keptWorkAfterRefusal(Connection& c) const;
};

// A server of no known dialect as the writer meets it, on a server that speaks `server`: names as
// written and the standard's MERGE as a parameter array (a driver's general error refusing a row, as
// such a driver gives it), everything else server's. Tests and benchmarks walk a site's Oracle
// server's way so on the PostgreSQL server here (Transaction::useDialect).
class AnotherServersWrites : public Dialect {
public:
    explicit AnotherServersWrites(const Dialect& server) : server_(server) {}
    const char* name() const override { return server_.name(); }
    std::string rewrite(std::string_view sql) const override { return server_.rewrite(sql); }
    std::string quoteIdentifier(std::string_view name) const override { return genericDialect().quoteIdentifier(name); }
    bool ddlCommitsItself() const override { return server_.ddlCommitsItself(); }
    bool hasUserDictionary() const override { return server_.hasUserDictionary(); }
    std::vector<std::string> sessionSetup(int lockSeconds) const override { return server_.sessionSetup(lockSeconds); }
    std::string checkConstraintsNow() const override { return server_.checkConstraintsNow(); }
    BlockWay blockWay() const override { return BlockWay::MergeArray; }
    std::string mergeRow(std::string_view table, const std::vector<std::string>& columns, const std::vector<bool>& key,
                         std::vector<size_t>& params) const override {
        return genericDialect().mergeRow(table, columns, key, params);
    }
    WidthUnit widthUnit() const override { return server_.widthUnit(); }
    bool holdsNul() const override { return server_.holdsNul(); }
    bool keepsDeclaredDigits() const override { return server_.keepsDeclaredDigits(); }
    bool refusesInvalidUtf8(Connection& c) const override { return server_.refusesInvalidUtf8(c); }
    std::unique_ptr<Statement> prepareRead(Connection& c, const std::string& text, size_t rows,
                                           odbc::Diag& failure) const override {
        return server_.prepareRead(c, text, rows, failure);
    }
    Fault classify(std::string_view state, long native, std::string_view words) const override {
        Fault f = server_.classify(state, native, words);
        return f == Fault::Statement ? genericDialect().classify(state, native, words) : f;
    }
    bool keptWorkAfterRefusal(Connection& c) const override { return server_.keptWorkAfterRefusal(c); }

private:
    const Dialect& server_;
};

// The dialect of a server by the name SQLGetInfo(SQL_DBMS_NAME) gives: "Oracle", "PostgreSQL"...
const Dialect& dialectOfDbms(std::string_view dbmsName);

} // namespace rt
