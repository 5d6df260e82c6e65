// Commit intervals sent ahead of their answers (copy.h).
//
// The intervals go as one request that a sync ends only when something failed or the table's rows
// are over: BEGIN, the block statement's run, COMMIT, and a flush that has the server answer them
// at once. Within that one request, the server commits each interval at its COMMIT; at the first
// failure it takes back that interval's transaction and skips everything after it up to the sync,
// and the session stays in the failed transaction until a ROLLBACK. So no interval after a failed
// one is ever committed before the failed one is settled: what the run writes is what the
// ordinary way writes, in the same order.
#include <algorithm>

#include "runtime/pipeline/copy.h"

namespace rt::pipe {
namespace {

// Intervals in flight at most: a window's rows a round trip is what the server can be given. At 32
// intervals of 100 rows, 320,000 rows/s through 5 ms each way, past what the server writes (about
// 75,000 rows/s of the 123-column enrolment table); 80,000 through 20 ms. Wide rows in long
// intervals get fewer, so that what is held for them stays within kFlightBytes.
constexpr size_t kWindow = 32;
constexpr size_t kFlightBytes = size_t{32} << 20;

} // namespace

Copy::~Copy() {
    // Answers left unread would be taken by the next statement of the connection for its own.
    if (!flight_.empty() || unsynced_ || syncDue_) drain();
    if (pipe_ && !statement_.empty()) pipe_->drop(statement_);
}

RequestPipe* Copy::sendsAhead() {
    if (!ahead_ || !writer_->sendsBlocks() || writer_->pending() > 0) return nullptr;
    if (!pipe_ || pipe_->unanswered() == 0) {
        // Asked again whenever every answer is read: what was written the ordinary way meanwhile
        // may have left a transaction open, inside which nothing may go ahead.
        RequestPipe* pipe = dst_.requestPipe();
        if (!pipe) return nullptr;
        if (pipe_ && pipe != pipe_) statement_.clear();
        pipe_ = pipe;
    }
    return pipe_;
}

int Copy::sendInterval() {
    Interval iv;
    iv.base = rowBase_;
    // The rows as they were read, for the refused rows' values and for writing them again.
    if (spare_.empty()) {
        iv.rows = rows_;
    } else {
        iv.rows = std::move(spare_.back());
        spare_.pop_back();
        iv.rows.copyFrom(rows_);
    }
    sendPieces(iv);
    flight_.push_back(std::move(iv));
    const size_t window = std::clamp<size_t>(kFlightBytes / std::max<size_t>(1, rows_.bytes()), 1, kWindow);
    while (flight_.size() > window)
        if (int code = settleOldest(); code != kOk) return code;
    return kOk;
}

void Copy::sendPieces(Interval& iv) {
    iv.answered = iv.skipped = iv.olderWrittenAgain = false;
    iv.failure = {};
    iv.taken = 0;
    // A send that fails leaves the connection failed: the answers say so.
    Waiting waiting(dst_); // a send waits while the server reads no more
    iv.parse = statement_.empty();
    if (iv.parse) {
        statement_ = pipe_->newName();
        pipe_->sendPrepare(statement_, writer_->blockStatement(), rows_.columns());
    }
    pipe_->sendText("BEGIN");
    writer_->blockTexts(0, iv.count(), texts_);
    pipe_->sendRun(statement_, texts_);
    pipe_->sendText("COMMIT");
    pipe_->flush();
    unsynced_ = true;
}

void Copy::answer(Interval& iv) {
    Waiting waiting(dst_);
    auto read = [&]() {
        RequestPipe::Answer a = pipe_->receive();
        if (a.skipped) iv.skipped = true;
        if (!a.diag.ok() && iv.failure.ok()) iv.failure = dst_.outcomeOf(a.diag);
        return a;
    };
    if (iv.parse && !read().diag.ok()) {
        // The statement is not on the server. Skipped, it is prepared with the next interval sent;
        // refused, nothing more goes ahead.
        if (!iv.skipped) ahead_ = false;
        statement_.clear();
    }
    read(); // BEGIN
    RequestPipe::Answer run = read();
    if (run.diag.ok()) iv.taken = run.rows < 0 ? static_cast<long>(iv.count()) : run.rows;
    read(); // COMMIT, which a constraint checked only then may refuse
    iv.answered = true;
}

void Copy::endRequest() {
    if (!unsynced_) return;
    pipe_->sync();
    unsynced_ = false;
    syncDue_ = true;
}

void Copy::drain() {
    if (!pipe_) return;
    endRequest();
    for (Interval& iv : flight_)
        if (!iv.answered) answer(iv);
    if (syncDue_) {
        Waiting waiting(dst_);
        pipe_->receive(); // the sync's
        syncDue_ = false;
    }
}

int Copy::settleOldest() {
    if (!flight_.front().answered) answer(flight_.front());
    Interval iv = std::move(flight_.front());
    flight_.pop_front();
    int code = kOk;
    if (iv.committed() && iv.taken == static_cast<long>(iv.count()) && !overtaken(iv)) {
        keptAhead_ += iv.taken;
        counted();
    } else if (iv.failure.kind == Fault::Stalled || iv.failure.kind == Fault::ConnectionLost) {
        // It and every interval after it are in doubt: the server may have committed them.
        doubt(iv.firstRow(), iv.lastRow(), static_cast<long>(iv.count()));
        return abort(kDestinationSqlError, name() + ": writing " + d_.destinationTable + " failed at " +
                                               rowsText(iv.firstRow(), iv.lastRow()) + ": " + iv.failure.words);
    } else {
        // Refused, skipped rows, or committed before an older interval written again: the server's
        // skipping ended, its failed transaction taken back, and the interval written the ordinary way.
        drain();
        dst_.rollbackWork();
        if (iv.failure.kind == Fault::Locked)
            return lockedOut(rowsText(iv.firstRow(), iv.lastRow()), iv.failure.words);
        code = writeAgain(iv);
        if (code != kOk) return code; // abort let go of the rest
        // Those the server skipped go again, in their order, after it.
        for (Interval& later : flight_)
            if (later.skipped && sendsAhead()) {
                rows_.copyFrom(later.rows);
                sendPieces(later);
            }
    }
    if (code == kOk) spare_.push_back(std::move(iv.rows));
    if (flight_.empty()) again_.clear();
    return code;
}

int Copy::settleAll() {
    endRequest(); // at once, so that its answer comes right after the last interval's
    while (!flight_.empty())
        if (int code = settleOldest(); code != kOk) return code;
    drain();
    return kOk;
}

int Copy::writeAgain(Interval& iv) {
    if (!flight_.empty()) {
        // The intervals after it that the server committed must not keep rows it writes over.
        std::set<std::string> keys = keysOf(iv);
        again_.insert(keys.begin(), keys.end());
        for (Interval& later : flight_) later.olderWrittenAgain = true;
    }
    rows_.copyFrom(iv.rows);
    writer_->rowsReplaced();
    rowBase_ = iv.base;
    return writeBlock();
}

bool Copy::overtaken(const Interval& iv) const {
    if (!iv.olderWrittenAgain || again_.empty()) return false;
    for (const std::string& k : keysOf(iv))
        if (again_.count(k)) return true;
    return false;
}

std::set<std::string> Copy::keysOf(const Interval& iv) const {
    std::set<std::string> keys;
    for (size_t row = 0; row < iv.count(); ++row) keys.insert(iv.rows.keyText(row, d_.destination));
    return keys;
}

} // namespace rt::pipe
