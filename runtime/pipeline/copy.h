#pragma once
// The copy of one definition, as Pipeline::Start runs it: the source read block by block into the
// row set, each block written by the writer inside the commit interval, the refused rows listed,
// the counts kept to what the destination confirmed. Each step is a method of its own (copy.cpp).
//
// A destination that sends requests without waiting for their answers (RequestPipe: PostgreSQL
// through its own client library) gets its commit intervals back to back (copy_ahead.cpp), once
// its first interval, written the ordinary way, has shown that the table takes the block statement:
// each later interval its own transaction (BEGIN, the block statement for its rows, prepared on the
// server with the first of them, COMMIT), a bounded window of them in flight, their answers read in
// the order they were sent. An interval is counted once its COMMIT is confirmed. The first failure makes the
// server skip everything sent after it: the failed interval is written again the ordinary way, its
// refused rows found as on every other path, and the skipped ones are sent again after it, unless
// the run ends there; then they are let go unwritten, as the ordinary way never reaches them. The
// intervals sent and never confirmed when the connection went or the server stalled are named in
// doubt. A block holding a row the pipeline refuses itself goes the ordinary way, once none is in
// flight, so that refusals are counted in the order of the rows. Internal to the pipeline; GUI
// thread only.
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/transaction.h"
#include "runtime/db/request_pipe.h"
#include "runtime/pipeline/engine.h"
#include "runtime/pipeline/rowset.h"
#include "runtime/pipeline/writer.h"

namespace rt::pipe {

class Copy {
public:
    Copy(Pipeline& p, const Definition& d, Transaction& source, Transaction& destination, ErrorRows& errors)
        : p_(p), d_(d), src_(source), dst_(destination), errors_(errors) {}
    ~Copy(); // the block statement prepared on the server is let go

    int run(const std::vector<Value>& args);

private:
    // A commit interval sent ahead: one block of rows read, every row of it fitting, and what its
    // answers said.
    struct Interval {
        RowSet rows;                    // the block, as it was read
        long base = 0;                  // rows read before it
        bool parse = false;             // the block statement's preparation went with it
        bool answered = false;          // its answers are read
        bool olderWrittenAgain = false; // an older interval was written again after it was sent
        Outcome failure;                // the first failure its answers told (ok: none)
        bool skipped = false;           // the server ran none of it: something before it failed
        long taken = 0;                 // rows its statement took, as the server counted them
        size_t count() const { return rows.fetched(); }
        bool committed() const { return answered && failure.ok(); }
        long firstRow() const { return base + 1; }
        long lastRow() const { return base + static_cast<long>(count()); }
    };

    const std::string& name() const { return d_.name; }
    std::string sourceFailure() const { return name() + ": the retrieval on " + d_.sourceTable + " failed: "; }
    std::string rowText(size_t r) const { return "row " + std::to_string(rowBase_ + static_cast<long>(r) + 1); }
    // "rows 101 to 200" (or "row 101") of the rows read.
    static std::string rowsText(long from, long to);
    std::string rowsText(size_t first, size_t count) const;

    int open(const std::vector<Value>& args);
    // The block just fetched, ahead or the ordinary way.
    int writeFetched();
    // The block the row set holds, the ordinary way: the rows the pipeline refuses itself one by
    // one, the others in runs, and the interval's commit at its end.
    int writeBlock();
    int writeRun(size_t a, size_t b, size_t n);
    int commit(bool last);

    // The writer's refusals: the destination's own words name no row, so its key is added.
    Writer::OnRefused refusedThere();
    bool refuse(size_t r, const std::string& reason);
    // A write that failed as a whole, for rows [a, a + k) of the block.
    int failedWrite(size_t a, size_t k);
    int lockedOut(const std::string& rows, const std::string& why);
    // Rows sent with their commit and never answered: the server may have committed them. Rows
    // from to to of the rows read; the doubts of one run add up.
    void doubt(long from, long to, long rows);
    int tooMany();
    // Any failure after rows have moved: the open transaction is taken back, and what it held is not
    // written; intervals still in flight are answered first, and those committed counted.
    int abort(int code, std::string message);
    // RowsWritten as the destination confirmed them so far.
    void counted();

    // --- commit intervals ahead (copy_ahead.cpp) ---
    // The destination's way of sending ahead for the next interval; nullptr: the ordinary way.
    RequestPipe* sendsAhead();
    int sendInterval();
    // Sends the pieces of an interval whose rows the row set holds.
    void sendPieces(Interval& iv);
    // Reads the answers to an interval.
    void answer(Interval& iv);
    // Ends the request sent (the server's skipping too), its answers read later.
    void endRequest();
    // Ends the request sent and reads every answer still due.
    void drain();
    // Takes the oldest interval in flight as its answers say: counted, written again, or the end.
    int settleOldest();
    int settleAll();
    // The interval written the ordinary way, its refused rows found.
    int writeAgain(Interval& iv);
    // Whether an interval committed before an older one was written again holds a key of that
    // one's rows: the older rows, written after it, would stand in its place.
    bool overtaken(const Interval& iv) const;
    std::set<std::string> keysOf(const Interval& iv) const;

    Pipeline& p_;
    const Definition& d_;
    Transaction& src_;
    Transaction& dst_;
    ErrorRows& errors_;
    std::shared_ptr<const std::vector<std::string>> columns_; // the destination's names, for the refused rows
    std::unique_ptr<Statement> st_;
    BoundValues binding_;
    RowSet rows_;
    std::unique_ptr<Writer> writer_;
    std::string why_;
    long rowBase_ = 0;                      // rows read before the current block
    long intervalFrom_ = 0, intervalTo_ = 0; // the rows read of the uncommitted interval (1-based)
    long doubtFrom_ = 0, doubtTo_ = 0;       // the rows named in doubt
    std::string stopReason_;                // the last refusal, when it ends the run

    bool ahead_ = false;             // intervals may go ahead: each is one block of rows read
    RequestPipe* pipe_ = nullptr;    // the destination's, while intervals are in flight
    std::string statement_;          // the block statement's name on the server, "" until prepared
    std::deque<Interval> flight_;    // the intervals sent and not settled, oldest first
    std::set<std::string> again_;    // keys of the rows of intervals written again
    bool unsynced_ = false;          // pieces were sent since the last sync
    bool syncDue_ = false;           // a sync was sent and its answer not read
    std::vector<RowSet> spare_;      // row sets of settled intervals, for the next ones
    std::vector<std::string> texts_; // the parameters of a run
    long keptAhead_ = 0;             // rows of intervals committed ahead
};

} // namespace rt::pipe
