#pragma once
// Writes blocks of rows into the destination table by key, and counts what the destination says it
// took. GUI thread only, like the pipeline.
//
// How a block is written is the destination dialect's way (Dialect::blockWay):
//  - RerunPrepared (a SQLite file, which the SQLite library holds, its prepared statement running
//    again at no cost of its own): the one-row INSERT ... ON CONFLICT (key) DO UPDATE, prepared once,
//    runs row after row as a parameter array; it stops at the refused row, the rows before it are
//    written, the refused row is kept with the reason, and the array goes on from the row after it.
//  - OneStatement (PostgreSQL: INSERT ... SELECT unnest(array of column 1), ... ON CONFLICT (key)
//    DO UPDATE): the whole block in one statement whatever the number of columns, each column's
//    values one parameter, their text written by the dialect, sent whole with them: one request a
//    block in autocommit mode (in a transaction the BEGIN or savepoint goes before it: through
//    the ODBC driver in a request of its own, through libpq in the same).
//    A block that is a commit interval of its own runs in autocommit mode: the server commits it
//    with the statement, in the same request. The table is not asked about at the start: only when
//    its first statement fails is it asked what it lacks, as the other destinations are at open.
//    When the server refuses it, the block is split in halves until each refused row stands alone;
//    the server names no row. The halves run in the interval's transaction, committed at its end.
//    The connection undoes the refused statement alone (the ODBC driver where its data source
//    rolls back statements on error, Protocol=7.4-2; libpq's connection by its savepoint), so no
//    savepoint of the writer's surrounds a statement. The pipeline may send such blocks ahead of
//    their answers instead (copy.h), once this way has shown the table takes the statement.
//  - MergeArray (any other server, Oracle at a site): the target's MERGE of one row by key, run as a
//    parameter array of the whole block in one request. The driver marks the refused row in the
//    array's status (or, naming none, the array is halved); the rows around it go again, since an
//    upsert written twice is written once. A driver that takes no arrays gets the merge row by row,
//    and the pipeline says so (Pipeline::notice).
//  - A table the upsert cannot be used on (no unique key the statement can use, the dialect's
//    MissingKey; a rule or a view that does not take the statement, Unsupported): each row is
//    updated by key and inserted when no row was updated.
//
// What is counted is what the destination answers: the rows each statement (or each parameter set,
// where the database counts them apart) says it took. A row it took none for without an error (a
// trigger or rule of its own skipped it) is handed to the caller like a refused row, with the reason
// kSkipped; in a block that names no row, the block is halved until the skipped rows stand alone.
// Any failure the destination raises for a row refuses that row alone, whatever its code; only a
// failure that plainly concerns no row (a lost connection, a missing table or column, no privilege, a
// statement it cannot read, a row locked by another session, a locked, full or read-only file) fails
// the block as a whole. After a refusal inside the open transaction the destination is asked
// whether the transaction still stands; where it took back the rows written in it, those rows are
// written again in a new transaction, once (commit).
// No row is both counted as written and refused.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/transaction.h"
#include "runtime/pipeline/definition.h"
#include "runtime/pipeline/rowset.h"

namespace rt::pipe {

// Why a row the destination took no row for, without an error, is not written.
inline constexpr const char* kSkipped = "the destination took no row for it: a rule of its own skipped it";

class Writer {
public:
    // NotOpen: the destination does not take the table's statement (openCode() says how, as open would).
    enum class Result { Done, Stopped, Failed, NotOpen };
    // Called for each row the destination refused or skipped, with its reason (the database's words,
    // or kSkipped); returning false stops the block.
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
    // Writes rows [first, first + count) of the row set.
    // Failed: the destination failed as a whole (message holds the database's words).
    // wholeInterval: the rows are a commit interval of their own, which may then be committed with
    // the statement that writes them.
    Result write(size_t first, size_t count, const OnRefused& onRefused, std::string& message,
                 bool wholeInterval = false);
    // Commits what the open transaction holds (last: the copy's end, which ends the piece of work). A
    // commit the destination refuses for a row's sake (a constraint it checks only at the commit)
    // writes the transaction's rows again, with its constraints checked at each statement where the
    // dialect can, else each row committed alone; the rows it then refuses go to onRefused.
    Result commit(bool last, const OnRefused& onRefused, std::string& message);
    // The row set was filled anew: the open transaction's rows before can no longer be written again.
    void rowsReplaced() { pendingInRows_ = pending_ == 0; }

    // Rows the destination took and committed for good; rows it took in the open transaction.
    size_t kept() const { return kept_; }
    size_t pending() const { return pending_; }
    // Rows whose commit was sent and never answered (the connection was lost or the server stalled
    // meanwhile): the destination may hold them or not. 0 when the last write and commit were answered.
    size_t sentInDoubt() const { return inDoubt_; }
    // Rows the destination took back with its transaction and the writer could not write again (the
    // failure's message says so); 0 when none.
    size_t takenBack() const { return takenBack_; }
    // Whether the last failure was a row another session holds past the lock timeout.
    bool metLock() const { return lastKind_ == Fault::Locked; }
    // What the operator should know of the way the table is written ("" when nothing): a driver
    // that takes no parameter arrays.
    const std::string& note() const { return note_; }

    // --- blocks the caller sends in requests of its own (commit intervals back to back) ---
    // Whether a block goes as the one block statement, the destination having shown it takes it.
    bool sendsBlocks() const {
        return checked_ && mode_ == Mode::Array && dialect_.blockWay() == BlockWay::OneStatement;
    }
    // The block statement (its parameters "?", one a column), and the texts of its parameters for
    // rows [first, first + count) of the row set.
    std::string blockStatement() const;
    void blockTexts(size_t first, size_t count, std::vector<std::string>& texts) const;

private:
    enum class Mode { Array, Merge, RowByRow };
    struct Prepared {
        std::unique_ptr<rt::Statement> stmt;
        std::vector<size_t> params; // column of each parameter (of one row)
        size_t boundAt = static_cast<size_t>(-1);
    };
    bool prepare(Prepared& s, const std::string& sql, std::vector<size_t> params, std::string& message);
    Outcome sendBlock(size_t first, size_t count);
    bool autocommitTo(bool on, std::string& message);
    Result writeAny(size_t first, size_t count, const OnRefused& onRefused, std::string& message);
    Result writeBlock(size_t first, size_t count, const OnRefused& onRefused, std::string& message);
    // Writes the rows given (indexes of the row set, in order), run by run.
    Result writeRows(const std::vector<size_t>& rows, const OnRefused& onRefused, std::string& message);
    // Executes s for count rows from first; a parameter that cannot be bound fails as a Statement.
    // processed: the sets the database ran, the failed one among them.
    Outcome execute(Prepared& s, size_t first, size_t count, size_t& processed);
    // Which of the count sets of the last array failed, as the database says (count: it names none).
    size_t failedSet(size_t count, size_t processed) const;
    int check(std::string& message); // the probes: the table, its columns and its key; sets mode_
    int prepareMode(std::string& message);
    int openMerge(std::string& message);
    Outcome probe(const std::string& sql);
    Result writeLite(size_t first, size_t count, const OnRefused& onRefused, std::string& message);
    Result writeHalves(size_t first, size_t count, const OnRefused& onRefused, std::string& message);
    // The merge of rows [first, first + count) as one parameter array; refused rows isolated.
    Result writeSets(size_t first, size_t count, const OnRefused& onRefused, std::string& message);
    Result writeEach(size_t first, size_t count, const OnRefused& onRefused, std::string& message);
    // A statement that went through for rows [first, first + count) and took `taken` of them (-1:
    // the database does not say): Done when it took them all, else the rows it skipped are found.
    Result tookRows(size_t first, size_t count, long taken, const OnRefused& onRefused, std::string& message);
    // Row r taken by the destination (in the open transaction, or for good in autocommit mode).
    void took(size_t r);
    void took(size_t first, size_t count);
    // A failed write (o): Done when o refused a row of it and the destination still holds (or was
    // given again) the rows taken in the open transaction; Failed (message set) when it ends the
    // block; Stopped when writing the rows again met more refused rows than allowed.
    Result refusedRow(const Outcome& o, const OnRefused& onRefused, std::string& message);
    // After a refusal inside the open transaction: whether the destination still holds the rows
    // taken in it; where it took them back they are written again in a new transaction, once.
    // Failed (message set, takenBack() counting them) when they cannot be.
    Result holdsTransaction(const std::string& reason, const OnRefused& onRefused, std::string& message);
    // The open transaction taken back or rolled back: its rows are no longer held.
    std::vector<size_t> dropPending();
    // A commit refused for a row's sake: the rows written again as the header says.
    Result writeAgainAfterCommit(bool last, const OnRefused& onRefused, std::string& message);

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
    long rowCount_ = 0;                // rows the last execute took, -1 when the database does not say
    std::vector<long> setRows_;        // and by parameter set, where the database counts them apart
    std::vector<SQLUSMALLINT> status_; // one status per parameter set of the array statements
    size_t perArray_ = 1;              // the merge: most rows in one parameter array
    std::string note_;
    bool checked_ = true;        // the destination is known to take the statement
    bool autocommit_ = false;    // the destination is switched to autocommit mode
    size_t kept_ = 0;            // rows taken and committed
    size_t pending_ = 0;         // rows taken in the open transaction
    std::vector<size_t> pendingRows_; // which rows of the row set those are
    bool pendingInRows_ = true;  // every row of the open transaction is in the row set
    bool writingAgain_ = false;  // the open transaction's rows are being written again
    size_t inDoubt_ = 0;         // see sentInDoubt
    size_t takenBack_ = 0;       // see takenBack
    Fault lastKind_ = Fault::None;
    int openCode_ = 1;           // kOk
};

} // namespace rt::pipe
