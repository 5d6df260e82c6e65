#pragma once
// Writes blocks of rows into the destination table by key. GUI thread only, like the pipeline.
//
// How a block is written is the destination dialect's way (Dialect::blockWay):
//  - RerunPrepared (a SQLite file, which the SQLite library holds, its prepared statement running
//    again at no cost of its own): the one-row INSERT ... ON CONFLICT (key) DO UPDATE, prepared once,
//    runs row after row as a parameter array; it stops at the refused row and reports how many rows
//    it processed; those are written, the refused row is kept with the reason, and the array goes
//    on from the row after it.
//  - OneStatement (PostgreSQL: INSERT ... SELECT unnest(array of column 1), ... ON CONFLICT (key)
//    DO UPDATE): the whole block in one statement whatever the number of columns, each column's
//    values one parameter, their text written by the dialect, sent whole with them: one request a
//    block in autocommit mode (in a transaction the driver sends its BEGIN or savepoint before it,
//    in a request of its own).
//    A block that is a commit interval of its own runs in autocommit mode: the server commits it
//    with the statement, in the same request. The table is not asked about at the start: only when
//    its first statement fails is it asked what it lacks, as the other destinations are at open.
//  - When the server refuses it, the block is split in halves until each refused row stands alone;
//    the server names no row. The halves run in the interval's transaction, committed at its end.
//    The driver undoes the refused statement alone (its data source rolls back statements on
//    error, Protocol=7.4-2), so no savepoint of ours surrounds a statement.
//  - MergeArray (any other server, Oracle at a site): the target's MERGE of one row by key, run as a parameter
//    array of the whole block in one request. The driver marks the refused row in the array's
//    status (or, naming none, the array is halved); the rows around it go again, since an upsert
//    written twice is written once. A driver that takes no arrays gets the merge row by row, and
//    the pipeline says so (Pipeline::notice).
//  - An upserting destination's table without a unique key the statement can use (the dialect's
//    MissingKey): each row is updated by key and inserted when no row was updated.
// Only a failure of the kind RowRefused refuses a row; any other (locked, full or read-only
// database, lost connection, a parameter that could not be bound) ends the block as a failure of
// the destination instead of refusing row after row.
// No row is written twice and none is both written and refused.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../transaction.h"
#include "definition.h"
#include "rowset.h"

namespace rt::pipe {

class Writer {
public:
    // NotOpen: the destination does not take the table's statement (openCode() says how, as open would).
    enum class Result { Done, Stopped, Failed, NotOpen };
    // Called for each refused row with the database's reason; returning false stops the block.
    using OnRefused = std::function<bool(size_t row, const std::string& reason)>;

    Writer(Transaction& destination, const Definition& d, RowSet& rows);
    ~Writer(); // a destination switched to autocommit goes back to manual commits
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Prepares the statements. Returns kOk, kTableDoesNotExist, kColumnMismatch or kDestinationSqlError
    // (message says why). A PostgreSQL destination is asked nothing here: see confirm.
    int open(std::string& message);
    // Makes sure the destination takes the table's statement, asking it where no statement has yet
    // shown so (before a row is refused on the pipeline's side, and at the end). Returns as open.
    int confirm(std::string& message);
    int openCode() const { return openCode_; }
    // Writes rows [first, first + count) of the row set; written grows by the rows stored.
    // Failed: the destination failed as a whole (message holds the database's words).
    // wholeInterval: the rows are a commit interval of their own, which may then be committed with
    // the statement that writes them (committedWithWrite() says whether it was).
    Result write(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message,
                 bool wholeInterval = false);
    bool committedWithWrite() const { return committedWith_; }
    // Rows sent with their commit whose answer never came (the connection was lost or the server
    // stalled meanwhile): the destination may hold them or not. 0 when the last write was answered.
    size_t sentInDoubt() const { return inDoubt_; }
    // The pipeline committed the destination: what was written before is kept for good.
    void committed() { pending_ = 0; }
    // What the operator should know of the way the table is written ("" when nothing): a driver
    // that takes no parameter arrays.
    const std::string& note() const { return note_; }

private:
    enum class Mode { Array, Merge, RowByRow };
    struct Prepared {
        std::unique_ptr<rt::Statement> stmt;
        std::vector<size_t> params; // column of each parameter (of one row)
        size_t boundAt = static_cast<size_t>(-1);
    };
    bool prepare(Prepared& s, const std::string& sql, std::vector<size_t> params, std::string& message);
    // Writes rows [first, first + count) with the dialect's one statement, all or none, sent whole.
    Outcome writeStatement(size_t first, size_t count);
    Outcome sendBlock(size_t first, size_t count);
    bool autocommitTo(bool on, std::string& message);
    Result writeAny(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    Result writeBlock(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    // Executes s for count rows from first; a parameter that cannot be bound fails as a Statement.
    Outcome execute(Prepared& s, size_t first, size_t count, size_t& processed);
    int check(std::string& message); // the probes: the table, its columns and its key; sets mode_
    int prepareMode(std::string& message);
    int openMerge(std::string& message);
    Outcome probe(const std::string& sql);
    Result writeLite(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    Result writeHalves(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                       std::string& message);
    // The merge of rows [first, first + count) as one parameter array; refused rows isolated.
    Result writeSets(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    Result writeRows(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    // Rows written in the open transaction (not in autocommit mode).
    void wrote(size_t rows) {
        if (!autocommit_) pending_ += rows;
    }
    // After a refused statement: whether the destination took back the open transaction's rows with
    // it (message then says so), so that they are not counted as written.
    bool lostPending(const std::string& reason, std::string& message);
    // Whether a failed write ends the block (message then says why) instead of refusing its rows.
    bool failsWhole(const Outcome& o, std::string& message);

    Transaction& dst_;
    const Dialect& dialect_;
    const Definition& def_;
    RowSet& rows_;
    Mode mode_ = Mode::Array;
    Prepared upsert_, update_, insert_, merge_;
    std::string table_;                // quoted, in the target's dialect
    std::vector<std::string> cols_, keys_;
    std::vector<size_t> keyCols_, nonKeyCols_;
    std::string conflict_;             // " ON CONFLICT ..."
    Prepared block_;                   // the block statement, sent whole with its parameters
    std::vector<std::string> blockText_; // its parameters: each column's values of the block
    std::vector<SQLLEN> blockInd_;       // and their lengths
    SQLLEN rowCount_ = 0; // rows touched by the last execute
    std::vector<SQLUSMALLINT> status_; // the merge: one status per parameter set
    size_t perArray_ = 1;              // the merge: most rows in one parameter array
    std::string note_;
    bool checked_ = true;     // the destination is known to take the statement
    bool autocommit_ = false;   // the destination is switched to autocommit mode
    bool committedWith_ = false; // the last write was committed with its statement
    size_t pending_ = 0;         // rows written in the open transaction
    size_t inDoubt_ = 0;         // see sentInDoubt
    int openCode_ = 1;        // kOk
};

} // namespace rt::pipe
