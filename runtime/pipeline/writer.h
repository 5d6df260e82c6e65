#pragma once
// Writes blocks of rows into the destination table by key. GUI thread only, like the pipeline.
//
// How a block is written depends on what the destination's driver can do:
//  - A destination whose prepared statement runs again at no cost of its own (a SQLite file, which
//    the SQLite library holds): the one-row INSERT ... ON CONFLICT (key) DO UPDATE, prepared once,
//    runs row after row as a parameter array; it stops at the refused row and reports how many rows
//    it processed; those are written, the refused row is kept with the reason, and the array goes
//    on from the row after it.
//  - PostgreSQL: INSERT ... SELECT * FROM unnest(array of column 1, array of column 2, ...)
//    ON CONFLICT (key) DO UPDATE, the whole block in one statement whatever the number of columns,
//    its values written out in it (no parameters) and sent whole: one request a block, the driver's
//    BEGIN or savepoint in the same request. A statement with parameters costs the driver a
//    request of its own for those, and a VALUES list of every value takes the server several times
//    as long to read as one array a column.
//    A block that is a commit interval of its own runs in autocommit mode: the server commits it
//    with the statement, in the same request. The table is not asked about at the start: only when
//    its first statement fails is it asked what it lacks, as the other destinations are at open.
//  - When PostgreSQL refuses it, the block is split in halves until each refused row stands alone;
//    the server names no row. The halves run in the interval's transaction, committed at its end.
//    The driver undoes the refused statement alone (its data source rolls back statements on
//    error, Protocol=7.4-2), so no savepoint of ours surrounds a statement.
//  - Any other server (Oracle at a site): the target's MERGE of one row by key, run as a parameter
//    array of the whole block in one request. The driver marks the refused row in the array's
//    status (or, naming none, the array is halved); the rows around it go again, since an upsert
//    written twice is written once. A driver that takes no arrays gets the merge row by row, and
//    the pipeline says so (Pipeline::notice).
//  - SQLite or PostgreSQL table without a unique key the statement can use: each row is updated
//    by key and inserted when no row was updated.
// A failure that concerns no row (locked, full or read-only database, lost connection) ends the
// block as a failure of the destination instead of refusing row after row.
// No row is written twice and none is both written and refused.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../transaction.h"
#include "definition.h"
#include "rowset.h"

namespace rt::pipe {

// Most parameters one statement may take on the target, whatever the data source's settings.
size_t maxParameters(Target t);

// Writers made while this is on take a server of known dialect (PostgreSQL) for one of no known
// dialect, as a site's Oracle server is to them: tests and benchmarks walk that way here.
void setGenericWrites(bool on);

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
    Target target() const; // the destination's dialect as the writer treats it
    enum class Mode { Array, Merge, RowByRow };
    struct Prepared {
        std::unique_ptr<rt::Statement> stmt;
        std::vector<size_t> params; // column of each parameter (of one row)
        size_t boundAt = static_cast<size_t>(-1);
    };
    bool prepare(Prepared& s, const std::string& sql, std::vector<size_t> params, std::string& message);
    // Writes rows [first, first + count) of a PostgreSQL destination with one statement, all or
    // none: the upsert of the rows from one array of values a column, the values written out
    // in the statement, which is sent whole in one request (the driver then sends its BEGIN or
    // savepoint in that request too, where a statement with parameters costs a request of its own
    // for them; and one array a column is parsed far faster than a VALUES list of every value).
    bool executeLiterals(size_t first, size_t count, std::string& reason);
    bool autocommitTo(bool on, std::string& message);
    Result writeAny(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    Result writeBlock(size_t first, size_t count, size_t& written, const OnRefused& onRefused, std::string& message);
    // Executes s for count rows from first; on failure reason holds the database's words.
    bool execute(Prepared& s, size_t first, size_t count, size_t& processed, std::string& reason);
    int check(std::string& message); // the probes: the table, its columns and its key; sets mode_
    void prepareArrays();
    int prepareMode(std::string& message);
    int openMerge(std::string& message);
    bool probe(const std::string& sql, std::string& message);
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

    Transaction& dst_;
    const Definition& def_;
    RowSet& rows_;
    Mode mode_ = Mode::Array;
    Prepared upsert_, update_, insert_, merge_;
    std::string table_;                // quoted, in the target's dialect
    std::vector<std::string> cols_, keys_;
    std::vector<size_t> keyCols_, nonKeyCols_;
    std::string conflict_;             // " ON CONFLICT ..."
    std::string unnest_;               // PostgreSQL: "INSERT INTO t (...) SELECT * FROM unnest("
    std::vector<std::string> arrayTypes_; // PostgreSQL: "::text[]"... by column
    size_t literalBytes_ = 0, literalRows_ = 1; // the last statement of written-out values, for its successor
    SQLLEN rowCount_ = 0; // rows touched by the last execute
    std::vector<SQLUSMALLINT> status_; // the merge: one status per parameter set
    size_t perArray_ = 1;              // the merge: most rows in one parameter array
    std::string note_;
    std::string probeState_; // SQLSTATE and native code of the last probe that failed
    long probeNative_ = 0;
    bool rowProblem_ = false; // the last failure concerned the rows, not the destination as a whole
    bool checked_ = true;     // the destination is known to take the statement
    bool autocommit_ = false;   // the destination is switched to autocommit mode
    bool committedWith_ = false; // the last write was committed with its statement
    size_t pending_ = 0;         // rows written in the open transaction
    size_t inDoubt_ = 0;         // see sentInDoubt
    int openCode_ = 1;        // kOk
};

} // namespace rt::pipe
