#pragma once
// Writes blocks of rows into the destination table by key. GUI thread only, like the pipeline.
//
// How a block is written depends on what the destination's driver can do:
//  - SQLite: one parameter array of INSERT ... ON CONFLICT (key) DO UPDATE. When a row is refused
//    the driver stops there and reports how many rows it processed: those are written, the refused
//    row is kept with the reason, and the array goes on from the row after it.
//  - PostgreSQL: the same statement as one array inside a savepoint. The driver runs the array as a
//    whole and names no row, so a refused array is rolled back to the savepoint and split in halves
//    until each refused row stands alone.
//  - other databases, or a table without a unique key the statement can use: each row is updated
//    by key and inserted when no row was updated.
// No row is written twice and none is both written and refused.
#include <functional>
#include <string>
#include <vector>

#include "../transaction.h"
#include "definition.h"
#include "rowset.h"

namespace rt::pipe {

class Writer {
public:
    enum class Result { Done, Stopped, Failed };
    // Called for each refused row with the database's reason; returning false stops the block.
    using OnRefused = std::function<bool(size_t row, const std::string& reason)>;

    Writer(Transaction& destination, const Definition& d, RowSet& rows);

    // Prepares the statements. Returns kOk, kTableDoesNotExist or kColumnMismatch (message says why).
    int open(std::string& message);
    // Writes rows [first, first + count) of the row set; written grows by the rows stored.
    // Failed: the destination failed as a whole (message holds the database's words).
    Result write(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    // The destination was committed: the next statement begins a new transaction.
    void committed() { fresh_ = true; }

private:
    enum class Mode { Array, RowByRow };
    struct Statement {
        odbc::Stmt stmt;
        std::vector<size_t> params; // column of each parameter
        size_t boundAt = static_cast<size_t>(-1);
    };
    bool prepare(Statement& s, const std::string& sql, std::vector<size_t> params, std::string& message);
    // Executes s for count rows from first; on failure reason holds the database's words.
    bool execute(Statement& s, size_t first, size_t count, SQLULEN& processed, std::string& reason);
    bool savepoint(const char* verb, std::string& message);
    bool probe(const std::string& sql, std::string& message);
    Result writeLite(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    Result writeHalves(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                       std::string& message);
    Result writeRows(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);

    Transaction& dst_;
    const Definition& def_;
    RowSet& rows_;
    Mode mode_ = Mode::Array;
    Statement upsert_, update_, insert_;
    odbc::Stmt control_; // SAVEPOINT / RELEASE / ROLLBACK TO
    SQLLEN rowCount_ = 0; // rows touched by the last execute
    bool fresh_ = true;   // no statement has run in the destination's current transaction
};

} // namespace rt::pipe
