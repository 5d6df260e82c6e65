#pragma once
// The data pipeline: runs one stored definition, found by name on the library list, from a source
// transaction into a destination transaction. Streams rows in arrays, writes by key inside the
// definition's commit interval, and keeps each refused row with the database's reason.
// GUI thread only; the events run inside Start.
#include <string>
#include <vector>

#include "../transaction.h"
#include "../value.h"
#include "definition.h"

namespace rt::pipe {

// Results of Start other than 1 (success).
enum StartCode : int {
    kOk = 1,
    kPipeOpenFailed = -1,        // no library holds the definition
    kTableDoesNotExist = -4,     // the destination table is missing
    kMissingConnection = -5,     // source or destination not connected
    kWrongArguments = -6,        // fewer values than the definition declares
    kColumnMismatch = -7,        // the retrieval does not yield the SOURCE columns
    kSourceSqlError = -8,        // the retrieval failed on the source
    kDestinationSqlError = -9,   // the destination failed as a whole (prepare, commit)
    kTooManyErrors = -10,        // rows in error exceeded the allowance
    kBadTableSyntax = -12,       // the definition's text could not be read
    kKeyRequired = -13,          // the destination marks no key
};

// The rows the destination refused, one each, with the database's reason: what dw_error shows.
struct ErrorRows {
    std::string table;                       // destination table of the last rows added
    std::vector<std::string> columns;        // destination column names
    std::vector<std::vector<std::string>> rows; // values as text ("" for null)
    std::vector<std::string> reasons;        // the database's message for each row
    void clear() { table.clear(); columns.clear(); rows.clear(); reasons.clear(); }
    size_t size() const { return rows.size(); }
};

class Pipeline {
public:
    virtual ~Pipeline() = default;

    std::string DataObject;
    long RowsRead = 0, RowsWritten = 0, RowsInError = 0;
    // Why the last Start failed, with the definition, table and row it was at; empty after success.
    std::string lastError;

    // Start: 1 when the copy ran, else a StartCode. args bind to the declared arguments in order;
    // surplus values are ignored; a null value reaches the SQL as NULL.
    int Start(Transaction& source, Transaction& destination, ErrorRows& errors, const std::vector<Value>& args);

protected:
    virtual void pipeStart() {}
    virtual void pipeMeter() {}
};

} // namespace rt::pipe
