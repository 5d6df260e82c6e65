#include "runtime/pipeline/writer.h"

#include <algorithm>

#include "runtime/pipeline/engine.h"

namespace rt::pipe {
namespace {

std::string join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : std::string()) + items[i];
    return out;
}

// Sets a flag for as long as it lives.
struct Raised {
    explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
    ~Raised() { flag_ = false; }
    bool& flag_;
};

} // namespace

Writer::Writer(Transaction& destination, const Definition& d, RowSet& rows)
    : dst_(destination), dialect_(destination.dialect()), def_(d), rows_(rows) {}

Outcome Writer::probe(const std::string& sql) {
    return dst_.sendAsWritten(sql); // sent whole: one request, where a prepared one costs the driver more
}

// The statement is in the destination's words already: prepared as it is written.
bool Writer::prepare(Prepared& s, const std::string& sql, std::vector<size_t> params, std::string& message) {
    Outcome failure;
    s.stmt = dst_.prepareAsWritten(sql, failure);
    if (!s.stmt) {
        message = failure.words;
        return false;
    }
    s.params = std::move(params);
    s.boundAt = static_cast<size_t>(-1);
    return true;
}

// The switch back fails only with the connection, which the transaction's fault() then tells.
Writer::~Writer() {
    if (autocommit_) dst_.switchAutocommit(false);
}

bool Writer::autocommitTo(bool on, std::string& message) {
    if (autocommit_ == on) return true;
    if (Outcome o = dst_.switchAutocommit(on); !o.ok()) {
        message = o.words;
        return false;
    }
    autocommit_ = on;
    if (on) { // switching on committed what was open
        kept_ += pending_;
        dropPending();
    }
    return true;
}

int Writer::open(std::string& message) {
    table_ = dialect_.quoteIdentifier(def_.destinationTable);
    cols_.clear(), keys_.clear(), keyCols_.clear(), nonKeyCols_.clear();
    std::vector<std::string> others;
    for (size_t i = 0; i < rows_.columns(); ++i) {
        const Column& c = def_.destination[i];
        std::string q = dialect_.quoteIdentifier(c.name);
        cols_.push_back(q);
        if (c.key) {
            keys_.push_back(q);
            keyCols_.push_back(i);
        } else {
            others.push_back(q);
            nonKeyCols_.push_back(i);
        }
    }
    conflict_ = dialect_.conflictClause(keys_, others);
    if (dialect_.blockWay() == BlockWay::OneStatement) {
        // Nothing is asked at the start: the first block's statement shows whether the table takes
        // it, and only when that fails is the destination asked why (confirm). A table of no rows
        // is asked at its end.
        mode_ = Mode::Array;
        checked_ = false;
        return kOk;
    }
    checked_ = true;
    if (int code = check(message); code != kOk) return code;
    return prepareMode(message);
}

int Writer::confirm(std::string& message) {
    if (checked_) return kOk;
    checked_ = true;
    if (int code = check(message); code != kOk) return code;
    if (mode_ == Mode::RowByRow && !autocommitTo(false, message)) return kDestinationSqlError;
    return mode_ == Mode::Array ? kOk : prepareMode(message);
}

int Writer::check(std::string& message) {
    // Qualified names: SQLite reads an unknown "name" alone as a string.
    std::vector<std::string> qualified;
    for (const std::string& c : cols_) qualified.push_back(table_ + "." + c);
    bool upserts = dialect_.blockWay() != BlockWay::MergeArray;
    // A lost connection or a database held by another program says nothing of the table.
    auto failedWhole = [&](const Outcome& o) {
        if (!wholeConnection(o.kind)) return false;
        message = "Writing " + def_.destinationTable + " failed: " + o.words;
        return true;
    };
    // One request when all is well: a no-row INSERT ... SELECT of every column shows that the
    // columns are there and that the key columns have the unique key the upsert needs, and touches
    // nothing. Only when it fails is the destination asked what is missing.
    mode_ = Mode::Array;
    Outcome key;
    if (upserts) {
        key = probe("INSERT INTO " + table_ + " (" + join(cols_, ", ") + ") SELECT " + join(qualified, ", ") +
                    " FROM " + table_ + " WHERE 1 = 0" + conflict_);
        if (key.ok()) return kOk;
        if (failedWhole(key)) return kDestinationSqlError;
    }
    if (Outcome columns = probe("SELECT " + join(qualified, ", ") + " FROM " + table_ + " WHERE 1 = 0"); !columns.ok()) {
        if (failedWhole(columns)) return kDestinationSqlError;
        if (Outcome table = probe("SELECT * FROM " + table_ + " WHERE 1 = 0"); !table.ok()) {
            if (failedWhole(table)) return kDestinationSqlError;
            message = "Table " + def_.destinationTable + " does not exist in the destination: " + table.words;
            return kTableDoesNotExist;
        }
        message = "The columns of " + def_.destinationTable + " do not match the definition: " + columns.words;
        return kColumnMismatch;
    }
    if (!upserts) {
        mode_ = Mode::Merge;
        return kOk;
    }
    // Only a table the upsert cannot be used on leaves for the row-by-row way (no unique key it can
    // use, or a rule or view that does not take it); a locked or read-only destination fails here.
    if (key.kind != Fault::MissingKey && key.kind != Fault::Unsupported) {
        message = "Writing " + def_.destinationTable + " failed: " + key.words;
        return kDestinationSqlError;
    }
    mode_ = Mode::RowByRow;
    return kOk;
}

int Writer::prepareMode(std::string& message) {
    if (mode_ == Mode::Merge) return openMerge(message);
    std::vector<size_t> all;
    for (size_t i = 0; i < cols_.size(); ++i) all.push_back(i);
    std::vector<std::string> marks(cols_.size(), "?");
    std::string insert = "INSERT INTO " + table_ + " (" + join(cols_, ", ") + ") VALUES (" + join(marks, ", ") + ")";
    if (mode_ == Mode::Array) {
        if (!prepare(upsert_, insert + conflict_, all, message)) return kDestinationSqlError;
        status_.assign(rows_.capacity(), SQL_PARAM_UNUSED);
        upsert_.stmt->setParamStatus(status_.data());
        return kOk;
    }
    std::vector<std::string> assign, match;
    for (size_t i : nonKeyCols_) assign.push_back(cols_[i] + " = ?");
    for (size_t i : keyCols_) match.push_back(cols_[i] + " = ?");
    if (assign.empty()) assign.push_back(keys_.front() + " = " + keys_.front());
    std::vector<size_t> updParams = nonKeyCols_;
    updParams.insert(updParams.end(), keyCols_.begin(), keyCols_.end());
    if (!prepare(update_, "UPDATE " + table_ + " SET " + join(assign, ", ") + " WHERE " + join(match, " AND "),
                 updParams, message) ||
        !prepare(insert_, insert, all, message))
        return kDestinationSqlError;
    return kOk;
}

int Writer::openMerge(std::string& message) {
    std::vector<bool> key;
    for (size_t i = 0; i < cols_.size(); ++i) key.push_back(def_.destination[i].key);
    std::vector<size_t> params;
    std::string sql = dialect_.mergeRow(table_, cols_, key, params);
    if (!prepare(merge_, sql, params, message)) return kDestinationSqlError;
    status_.assign(rows_.capacity(), SQL_PARAM_UNUSED);
    perArray_ = rows_.capacity();
    if (!merge_.stmt->takesParamArrays() || !merge_.stmt->setParamStatus(status_.data())) {
        perArray_ = 1;
        note_ = "The driver of " + dst_.dataSource() + " takes no arrays of parameters: " + def_.destinationTable +
                " is written one row at a time.";
    }
    return kOk;
}

Outcome Writer::execute(Prepared& s, size_t first, size_t count, size_t& processed) {
    processed = 0;
    rowCount_ = 0;
    setRows_.clear();
    if (s.boundAt != first) {
        odbc::Diag d = rows_.bindAsParams(*s.stmt, s.params, first);
        if (!d.ok()) return {lastKind_ = Fault::Statement, d.text()};
        s.boundAt = first;
    }
    odbc::Diag d;
    {
        Waiting waiting(dst_);
        d = s.stmt->execute(count, &processed);
    }
    rowCount_ = s.stmt->rowCount();
    setRows_ = s.stmt->rowsPerSet();
    Outcome o = dst_.outcomeOf(d); // the transaction learns of a lost connection or a database in use
    s.stmt->closeCursor();
    lastKind_ = o.kind;
    return o;
}

std::string Writer::blockStatement() const {
    return dialect_.blockStatement(table_, cols_, conflict_, rows_.blockColumns());
}

void Writer::blockTexts(size_t first, size_t count, std::vector<std::string>& texts) const {
    std::vector<BlockColumn> values = rows_.blockColumns();
    texts.resize(values.size());
    for (size_t c = 0; c < values.size(); ++c) dialect_.blockValues(texts[c], values[c], first, count);
}

Outcome Writer::sendBlock(size_t first, size_t count) {
    rowCount_ = 0;
    // Sent whole with its parameters each time: one request, where one prepared costs the driver a
    // request to describe it and another to free it.
    Outcome failure;
    if (!block_.stmt) {
        block_.stmt = dst_.prepareAsWritten(blockStatement(), failure, Transaction::Sending::Whole);
        if (!block_.stmt) return failure;
    }
    blockTexts(first, count, blockText_);
    blockInd_.resize(blockText_.size());
    for (size_t c = 0; c < blockText_.size(); ++c) {
        std::string& text = blockText_[c];
        blockInd_[c] = static_cast<SQLLEN>(text.size());
        // A text of any length (SQL_LONGVARCHAR): the driver asks the server to describe a statement
        // with a short SQL_VARCHAR parameter (5 bytes or less) in a request of its own.
        odbc::Diag d = block_.stmt->bindParameter(static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
                                                  SQL_LONGVARCHAR, text.size(), 0, text.data(), blockInd_[c],
                                                  &blockInd_[c]);
        if (!d.ok()) return {lastKind_ = Fault::Statement, d.text()};
    }
    odbc::Diag d;
    {
        Waiting waiting(dst_);
        d = block_.stmt->execute();
    }
    rowCount_ = block_.stmt->rowCount();
    Outcome o = dst_.outcomeOf(d);
    block_.stmt->closeCursor();
    lastKind_ = o.kind;
    return o;
}

void Writer::took(size_t r) {
    if (autocommit_) {
        ++kept_;
        return;
    }
    ++pending_;
    pendingRows_.push_back(r);
}

void Writer::took(size_t first, size_t count) {
    for (size_t r = first; r < first + count; ++r) took(r);
}

std::vector<size_t> Writer::dropPending() {
    std::vector<size_t> rows = std::move(pendingRows_);
    pendingRows_.clear();
    pending_ = 0;
    pendingInRows_ = true;
    return rows;
}

Writer::Result Writer::write(size_t first, size_t count, const OnRefused& onRefused, std::string& message,
                             bool wholeInterval) {
    // A commit interval written by one statement to a server is committed by the server with it,
    // in the same request: the statement runs in autocommit mode. Anything else runs in the
    // pipeline's transaction, committed at the interval's end.
    bool together = wholeInterval && mode_ == Mode::Array && dialect_.blockWay() == BlockWay::OneStatement;
    inDoubt_ = 0;
    if (!autocommitTo(together, message)) return Result::Failed;
    return writeAny(first, count, onRefused, message);
}

Writer::Result Writer::writeAny(size_t first, size_t count, const OnRefused& onRefused, std::string& message) {
    if (mode_ == Mode::RowByRow) return writeEach(first, count, onRefused, message);
    if (!checked_) {
        Result r = writeBlock(first, count, onRefused, message);
        if (r != Result::Failed || checked_ || dst_.fault() != Fault::None) return r;
        // The statement itself was refused: the destination is asked what it lacks.
        std::string why;
        openCode_ = confirm(why);
        if (openCode_ != kOk) {
            message = why;
            return Result::NotOpen;
        }
        if (mode_ == Mode::RowByRow) return writeEach(first, count, onRefused, message);
        return r;
    }
    // A block goes whole (the one-row statement as a parameter array, or the one statement of one
    // array a column, take no more parameters for more rows); a merge goes in arrays as long as the
    // driver takes.
    if (mode_ == Mode::Array) return writeBlock(first, count, onRefused, message);
    for (size_t pos = first, end = first + count; pos < end;) {
        size_t n = std::min(perArray_, end - pos);
        Result r = writeSets(pos, n, onRefused, message);
        if (r == Result::Failed && lastKind_ == Fault::Unsupported && kept_ + pending_ == 0) {
            // The server does not take the merge on this table (a rule or a view of the state's):
            // each row is updated by key or inserted.
            mode_ = Mode::RowByRow;
            if (prepareMode(message) != kOk) return Result::Failed;
            return writeEach(pos, end - pos, onRefused, message);
        }
        if (r != Result::Done) return r;
        pos += n;
    }
    return Result::Done;
}

Writer::Result Writer::writeBlock(size_t first, size_t count, const OnRefused& onRefused, std::string& message) {
    if (dialect_.blockWay() == BlockWay::RerunPrepared) return writeLite(first, count, onRefused, message);
    return writeHalves(first, count, onRefused, message);
}

Writer::Result Writer::writeRows(const std::vector<size_t>& rows, const OnRefused& onRefused, std::string& message) {
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
        if (Result r = writeAny(rows[i], j - i, onRefused, message); r != Result::Done) return r;
        i = j;
    }
    return Result::Done;
}

Writer::Result Writer::tookRows(size_t first, size_t count, long taken, const OnRefused& onRefused,
                                std::string& message) {
    if (taken < 0 || static_cast<size_t>(taken) >= count) {
        took(first, count);
        return Result::Done;
    }
    if (count == 1) return onRefused(first, kSkipped) ? Result::Done : Result::Stopped;
    // The statement does not say which rows it skipped: its halves go again (an upsert written twice
    // is written once), in the interval's transaction, until each skipped row stands alone.
    if (!autocommitTo(false, message)) return Result::Failed;
    size_t half = count / 2;
    auto again = [&](size_t from, size_t n) {
        return mode_ == Mode::Merge ? writeSets(from, n, onRefused, message) : writeBlock(from, n, onRefused, message);
    };
    Result r = again(first, half);
    return r != Result::Done ? r : again(first + half, count - half);
}

Writer::Result Writer::writeLite(size_t first, size_t count, const OnRefused& onRefused, std::string& message) {
    size_t pos = first, end = first + count;
    while (pos < end) {
        size_t n = end - pos;
        size_t processed = 0;
        std::fill(status_.begin(), status_.begin() + static_cast<std::ptrdiff_t>(n), SQL_PARAM_UNUSED);
        Outcome o = execute(upsert_, pos, n, processed);
        // The rows that ran before a failure (all of them on success) were taken, each but those
        // the destination took no row for.
        size_t done = o.ok() ? n : failedSet(n, processed);
        if (done == n && !o.ok()) { // the database named no row of those it ran
            message = o.words;
            return Result::Failed;
        }
        for (size_t k = 0; k < done; ++k) {
            if (k < setRows_.size() && setRows_[k] == 0) {
                if (!onRefused(pos + k, kSkipped)) return Result::Stopped;
            } else {
                took(pos + k);
            }
        }
        if (o.ok()) return Result::Done;
        if (Result r = refusedRow(o, onRefused, message); r != Result::Done) return r;
        if (!onRefused(pos + done, o.words)) return Result::Stopped;
        pos += done + 1;
    }
    return Result::Done;
}

Writer::Result Writer::writeHalves(size_t first, size_t count, const OnRefused& onRefused, std::string& message) {
    Outcome o = sendBlock(first, count);
    // In autocommit mode the statement carries its commit: if its answer never came, the server may
    // have committed it.
    if (autocommit_ && (o.kind == Fault::Stalled || o.kind == Fault::ConnectionLost)) inDoubt_ = count;
    // Run, or refused for its rows: the table takes the statement.
    if (o.ok() || o.kind == Fault::RowRefused) checked_ = true;
    if (o.ok()) return tookRows(first, count, rowCount_, onRefused, message);
    if (Result r = refusedRow(o, onRefused, message); r != Result::Done) return r;
    // The halves that find the refused rows belong to the interval's transaction, not each its own.
    if (!autocommitTo(false, message)) return Result::Failed;
    if (count == 1) return onRefused(first, o.words) ? Result::Done : Result::Stopped;
    size_t half = count / 2;
    Result r = writeHalves(first, half, onRefused, message);
    if (r != Result::Done) return r;
    return writeHalves(first + half, count - half, onRefused, message);
}

Writer::Result Writer::writeEach(size_t first, size_t count, const OnRefused& onRefused, std::string& message) {
    for (size_t r = first; r < first + count; ++r) {
        size_t processed = 0;
        Outcome o = execute(update_, r, 1, processed);
        if (o.ok() && rowCount_ == 0) o = execute(insert_, r, 1, processed);
        if (o.ok()) {
            if (rowCount_ == 0) {
                if (!onRefused(r, kSkipped)) return Result::Stopped;
            } else {
                took(r);
            }
            continue;
        }
        if (Result res = refusedRow(o, onRefused, message); res != Result::Done) return res;
        if (!onRefused(r, o.words)) return Result::Stopped;
    }
    return Result::Done;
}

Writer::Result Writer::writeSets(size_t first, size_t count, const OnRefused& onRefused, std::string& message) {
    if (count == 0) return Result::Done;
    std::fill(status_.begin(), status_.begin() + static_cast<std::ptrdiff_t>(count), SQL_PARAM_UNUSED);
    size_t processed = 0;
    Outcome o = execute(merge_, first, count, processed);
    if (o.ok()) {
        if (setRows_.size() != count) return tookRows(first, count, rowCount_, onRefused, message);
        // The driver counts each set apart: a set that took no row names its row.
        for (size_t k = 0; k < count; ++k) {
            if (setRows_[k] != 0) took(first + k);
            else if (!onRefused(first + k, kSkipped)) return Result::Stopped;
        }
        return Result::Done;
    }
    if (Result r = refusedRow(o, onRefused, message); r != Result::Done) return r;
    // Whatever the driver kept or undid of the rows other than the refused one, they go again: an
    // upsert by key written twice is written once.
    size_t bad = failedSet(count, processed);
    if (bad == count) { // the driver names no row: halves until the refused one stands alone
        size_t half = count / 2;
        Result r = writeSets(first, half, onRefused, message);
        return r != Result::Done ? r : writeSets(first + half, count - half, onRefused, message);
    }
    Result r = writeSets(first, bad, onRefused, message);
    if (r != Result::Done) return r;
    if (!onRefused(first + bad, o.words)) return Result::Stopped;
    return writeSets(first + bad + 1, count - bad - 1, onRefused, message);
}

// The set the database names, of the last array of count sets that failed: the one the status
// marks alone, else, where it stopped before the end, the last it ran. A driver that sends an
// array in batches may name none: it marks every row of the batch that failed (the PostgreSQL
// driver, 100 at a time), or none (SQL_PARAM_DIAG_UNAVAILABLE). count when it names none.
size_t Writer::failedSet(size_t count, size_t processed) const {
    if (count == 1) return 0;
    size_t marked = count, marks = 0;
    for (size_t k = 0; k < count; ++k)
        if (status_[k] == SQL_PARAM_ERROR && marks++ == 0) marked = k;
    if (marks == 1) return marked;
    if (marks == 0 && processed >= 1 && processed < count) return processed - 1;
    return count;
}

Writer::Result Writer::refusedRow(const Outcome& o, const OnRefused& onRefused, std::string& message) {
    if (o.kind != Fault::RowRefused) {
        message = o.words;
        return Result::Failed;
    }
    return holdsTransaction(o.words, onRefused, message);
}

Writer::Result Writer::holdsTransaction(const std::string& reason, const OnRefused& onRefused,
                                        std::string& message) {
    if (autocommit_ || pending_ == 0 || dst_.keptWorkAfterRefusal()) return Result::Done;
    const size_t lost = pending_;
    const bool again = pendingInRows_ && !writingAgain_;
    std::vector<size_t> rows = dropPending();
    if (again) {
        // Written again, without the refused row, in the transaction that begins with them.
        Raised writing(writingAgain_);
        Result r = writeRows(rows, onRefused, message);
        if (r != Result::Failed || takenBack_ == 0) return r; // a failure of another kind says its own
    }
    takenBack_ = lost;
    message = "the destination took back the " + std::to_string(lost) +
              " rows written since the last commit when it refused a row: " + reason;
    return Result::Failed;
}

Writer::Result Writer::commit(bool last, const OnRefused& onRefused, std::string& message) {
    inDoubt_ = 0;
    Outcome o = dst_.commitWork(last);
    if (o.ok()) {
        kept_ += pending_;
        dropPending();
        return Result::Done;
    }
    lastKind_ = o.kind;
    if (o.kind == Fault::Stalled || o.kind == Fault::ConnectionLost) inDoubt_ = pending_;
    if (o.kind == Fault::RowRefused && pending_ > 0 && pendingInRows_ && !writingAgain_)
        return writeAgainAfterCommit(last, onRefused, message);
    message = o.words;
    return Result::Failed;
}

Writer::Result Writer::writeAgainAfterCommit(bool last, const OnRefused& onRefused, std::string& message) {
    Raised writing(writingAgain_);
    dst_.rollbackWork(); // the transaction the refused commit may have left open
    std::vector<size_t> rows = dropPending();
    // Where the dialect can, the constraints are checked at each statement: a row they refuse is
    // refused as any other, alone.
    if (const std::string now = dialect_.checkConstraintsNow(); !now.empty()) {
        if (Outcome set = dst_.sendAsWritten(now); !set.ok()) {
            message = set.words;
            return Result::Failed;
        }
        if (Result r = writeRows(rows, onRefused, message); r != Result::Done) return r;
        Outcome o = dst_.commitWork(last);
        if (o.ok()) {
            kept_ += pending_;
            dropPending();
            return Result::Done;
        }
        if (o.kind != Fault::RowRefused) {
            message = o.words;
            return Result::Failed;
        }
        dst_.rollbackWork();
        rows = dropPending();
    }
    // Each row committed alone: a row whose commit is refused is refused.
    for (size_t r : rows) {
        if (Result x = writeAny(r, 1, onRefused, message); x != Result::Done) return x;
        Outcome o = dst_.commitWork(false);
        if (o.ok()) {
            kept_ += pending_;
            dropPending();
            continue;
        }
        if (o.kind != Fault::RowRefused) {
            message = o.words;
            return Result::Failed;
        }
        dst_.rollbackWork();
        dropPending();
        if (!onRefused(r, o.words)) return Result::Stopped;
    }
    if (last) dst_.commitWork(true); // nothing is open: the piece of work ends
    return Result::Done;
}

} // namespace rt::pipe
