#pragma once
// The data pipeline: runs one stored definition, found by name on the library list, from a source
// transaction into a destination transaction. Streams rows in arrays, writes by key inside the
// definition's commit interval, and keeps each refused row with the database's reason.
// GUI thread only; the events run inside Start.
//
// What a run does:
//  - pipeStart once before anything else, pipeMeter after each block of rows and once at the end
//    (also after a failure), so the counters it shows last are the final ones.
//  - The retrieval's arguments bind by the declared names (TYear, TDistCd, TCasteId) in declared
//    order; surplus values are ignored, a null value reaches the SQL as NULL, and a declared
//    argument given no value is null (a district filter then selects every district).
//  - Each row is written by the DESTINATION key: a row with the same key values is overwritten,
//    any other row inserted. A null going into a column that takes none gets the column's initial
//    value ("spaces": one blank, "0": zero).
//  - The destination is committed after every `commit` rows written, at the end of each block of
//    rows read in which rows were refused (so that the block still holds every row of the open
//    transaction), and at the end. A server's interval written by one statement is committed with
//    it (writer.h). A PostgreSQL destination reached through libpq gets its intervals back to
//    back, a window of them ahead of their answers (copy.h): what it holds afterwards is what the
//    ordinary way leaves, rows read ahead of a stop are let go and not counted as read.
//  - RowsWritten counts what the destination said it took, each statement's own count, and only
//    once its commit is confirmed or while its transaction stands.
//  - A row the destination refuses or takes no row for (a rule of its own skipping it), or whose
//    text is longer than its column, is added to ErrorRows with its table and the reason and counts
//    in RowsInError; when RowsInError exceeds `errors` the run stops with kTooManyErrors.
//  - A table the destination holds locked past the lock timeout fails, saying so; the connection
//    goes on for the next table.
//  - A SQLite file (always held by the SQLite library) streams as it is, its arguments bound. A
//    PostgreSQL source reached through libpq streams by COPY ... TO STDOUT. Through its ODBC
//    driver, in manual-commit mode it is read through a cursor of the pipeline's own (its
//    dialect's) and streams whatever its data source sets; in autocommit mode it streams only when
//    its data source sets UseDeclareFetch=1. A PostgreSQL destination reached through its ODBC
//    driver isolates refused rows only when its data source rolls back statements, not whole
//    transactions, on error (Protocol=7.4-2); otherwise the first refused row fails the run as a
//    whole. Through libpq each statement has a savepoint of the connection's own.
//  - On any failure after rows have moved, the rows of the current commit interval are rolled back
//    and RowsWritten counts only the rows committed before: those stay in the destination.
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/transaction.h"
#include "runtime/core/value.h"
#include "runtime/pipeline/definition.h"

namespace rt::pipe {

// Results of Start other than 1 (success); lastError then says why.
enum StartCode : int {
    kOk = 1,
    kPipeOpenFailed = -1,        // no library holds the definition
    kTableDoesNotExist = -4,     // the destination table is missing
    kMissingConnection = -5,     // source or destination not connected (a closed transaction)
    kWrongArguments = -6,        // the retrieval uses a host variable the definition does not declare
    kColumnMismatch = -7,        // the retrieval does not yield the SOURCE columns, or the destination
                                 // table lacks a DESTINATION column
    kSourceSqlError = -8,        // the retrieval failed on the source (prepare, execute or fetch)
    kDestinationSqlError = -9,   // the destination failed as a whole (prepare, savepoint, commit; a
                                 // locked, full or read-only database; a lost connection)
    kTooManyErrors = -10,        // rows in error exceeded the allowance
    kBadTableSyntax = -12,       // the definition's text could not be read
    kKeyRequired = -13,          // the destination marks no key
};

// A row the destination refused: what dw_error shows of it.
struct RefusedRow {
    std::string table; // its destination table
    // That table's column names in the Start that refused it (shared by the rows of one Start).
    std::shared_ptr<const std::vector<std::string>> columns;
    std::vector<std::string> values; // as text ("" for null)
    std::string reason;              // the database's message, or the pipeline's own
};

// The rows the destination refused, in order. Each Start adds the rows it refuses to those already
// there, so that one holder keeps every refused row of a transfer run; clear() empties it.
struct ErrorRows {
    std::vector<RefusedRow> rows;
    void clear() { rows.clear(); }
    size_t size() const { return rows.size(); }
};

class Pipeline {
public:
    virtual ~Pipeline() = default;

    std::string DataObject;
    long RowsRead = 0, RowsWritten = 0, RowsInError = 0;
    // Why the last Start failed, with the definition, table and row it was at; empty after success.
    std::string lastError;
    // What the operator should know of the last Start beside its outcome, "" when nothing: a
    // destination whose driver takes no arrays of parameters, written one row at a time.
    std::string notice;
    // Rows whose commit was sent and never answered (a lost connection, a stalled server): the
    // destination may hold them or not. They are not in RowsWritten; inDoubt says which they are
    // ("" when none).
    long RowsInDoubt = 0;
    std::string inDoubt;
    // Rows the destination took back with its transaction when it refused a row, and that could not
    // be written again: they are not in it. takenBack says how many ("" when none).
    std::string takenBack;

    // Start: 1 when the copy ran, else a StartCode. args bind to the declared arguments in order;
    // surplus values are ignored; a null value reaches the SQL as NULL.
    int Start(Transaction& source, Transaction& destination, ErrorRows& errors, const std::vector<Value>& args);

    // What Start does once the definition is read: runs d as given (d.name names it in messages).
    int run(const Definition& d, Transaction& source, Transaction& destination, ErrorRows& errors,
            const std::vector<Value>& args);

protected:
    virtual void pipeStart() {}
    virtual void pipeMeter() {}

private:
    friend class Copy;
    void begin();
    int fail(int code, std::string message);
};

} // namespace rt::pipe
