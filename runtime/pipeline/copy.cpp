#include "runtime/pipeline/copy.h"

#include <algorithm>

#include "runtime/core/library.h"

namespace rt::pipe {
namespace {

// Rows fetched at once when the definition commits only at the end.
constexpr size_t kDefaultBlock = 500;
constexpr size_t kMaxBlock = 1000;
// Rows a server sends at once when the pipeline reads through a cursor of its own (about that many).
constexpr size_t kServerRows = 4000;

bool sameName(const std::string& a, const std::string& b) { return lowerName(a) == lowerName(b); }

// The declared argument a host variable names, or nullptr (message set) when it names none.
const Argument* declaredArgument(const std::string& host, const std::vector<Argument>& declared, std::string& message) {
    auto it = std::find_if(declared.begin(), declared.end(), [&](const Argument& a) { return sameName(a.name, host); });
    if (it != declared.end()) return &*it;
    message = "the retrieval uses :" + host + ", which the definition does not declare";
    return nullptr;
}

// Binds each host variable to the value given for the declared argument of that name. Returns
// false with message set when a host variable names no declared argument.
bool bindArguments(Statement& st, const std::vector<std::string>& hostNames,
                   const std::vector<Argument>& declared, const std::vector<Value>& args, BoundValues& b,
                   std::string& message) {
    b.resize(hostNames.size());
    for (size_t i = 0; i < hostNames.size(); ++i) {
        const Argument* it = declaredArgument(hostNames[i], declared, message);
        if (!it) return false;
        const Value& v = args[static_cast<size_t>(it - declared.data())];
        // By the declared type: a number argument's null is a null number, a text argument's number its text.
        BindAs kind = BindAs::Text;
        if (lowerName(it->type) == "number")
            kind = v.isNull() || Value(v.number()).isIntegral() ? BindAs::Whole : BindAs::Real;
        if (odbc::Diag d = bindValue(st, i, v, kind, b); !d.ok()) {
            message = d.text();
            return false;
        }
    }
    return true;
}

} // namespace

int Copy::run(const std::vector<Value>& args) {
    if (int code = open(args); code != kOk) return code;
    for (;;) {
        odbc::Diag fetched;
        {
            Waiting waiting(src_);
            fetched = st_->fetch();
        }
        if (fetched.noData()) break;
        if (!fetched.ok())
            return abort(kSourceSqlError, sourceFailure() + "after row " + std::to_string(p_.RowsRead) + ": " +
                                              src_.outcomeOf(fetched).words);
        if (int code = writeFetched(); code != kOk) return code;
        p_.pipeMeter();
    }
    if (int code = settleAll(); code != kOk) return code;
    if (int code = writer_->confirm(why_); code != kOk) return abort(code, name() + ": " + why_);
    return commit(true);
}

std::string Copy::rowsText(long from, long to) {
    if (to <= from) return "row " + std::to_string(from);
    return "rows " + std::to_string(from) + " to " + std::to_string(to);
}

std::string Copy::rowsText(size_t first, size_t count) const {
    const long from = rowBase_ + static_cast<long>(first) + 1;
    return rowsText(from, from + static_cast<long>(count > 0 ? count - 1 : 0));
}

// The checks, the source's statement executed and the writer open.
int Copy::open(const std::vector<Value>& args) {
    if (!src_.connected()) return p_.fail(kMissingConnection, name() + ": the source transaction is not connected");
    if (!dst_.connected()) return p_.fail(kMissingConnection, name() + ": the destination transaction is not connected");
    if (std::none_of(d_.destination.begin(), d_.destination.end(), [](const Column& c) { return c.key; }))
        return p_.fail(kKeyRequired, name() + ": the destination " + d_.destinationTable + " marks no key");
    if (d_.source.empty() || d_.source.size() != d_.destination.size())
        return p_.fail(kColumnMismatch, name() + ": " + std::to_string(d_.source.size()) + " source columns for " +
                                            std::to_string(d_.destination.size()) + " destination columns");
    const std::vector<Argument>& declared = d_.arguments.empty() ? d_.retrieval.args : d_.arguments;
    // A declared argument no value is given for is null: a definition filtered by district,
    // started with the year alone, copies every district of the year.
    std::vector<Value> given = args;
    if (given.size() < declared.size()) given.resize(declared.size());
    std::vector<std::string> names;
    for (const Column& c : d_.destination) names.push_back(c.name);
    columns_ = std::make_shared<const std::vector<std::string>>(std::move(names));

    // The source: one statement fetching row arrays into the buffers the destination writes from.
    std::vector<std::string> hostNames;
    const size_t block =
        d_.commit > 0 ? std::clamp<size_t>(static_cast<size_t>(d_.commit), 1, kMaxBlock) : kDefaultBlock;
    // Each block read a commit interval of its own: the intervals may go ahead of their answers.
    ahead_ = d_.commit > 0 && static_cast<size_t>(d_.commit) <= kMaxBlock;
    Outcome prepared;
    st_ = src_.prepareRead(selectSql(d_.retrieval), hostNames, block * std::max<size_t>(1, kServerRows / block),
                           prepared);
    if (!st_) return p_.fail(kSourceSqlError, sourceFailure() + prepared.words);
    if (!bindArguments(*st_, hostNames, declared, given, binding_, why_))
        return p_.fail(kWrongArguments, name() + ": " + why_);
    rows_.build(d_, block, rulesOf(dst_.dialect(), dst_.refusesInvalidUtf8()));
    if (odbc::Diag dg = rows_.bindForFetch(*st_); !dg.ok()) return p_.fail(kSourceSqlError, sourceFailure() + dg.text());
    odbc::Diag executed;
    {
        Waiting waiting(src_);
        executed = st_->execute();
    }
    if (!executed.ok()) return p_.fail(kSourceSqlError, sourceFailure() + src_.outcomeOf(executed).words);
    int resultCols = st_->resultColumns();
    if (static_cast<size_t>(resultCols) != rows_.columns())
        return p_.fail(kColumnMismatch, name() + ": the retrieval yields " + std::to_string(resultCols) +
                                            " columns for " + std::to_string(rows_.columns()) + " source columns");
    writer_ = std::make_unique<Writer>(dst_, d_, rows_);
    if (int code = writer_->open(why_); code != kOk) {
        dst_.rollback(); // its probes may have begun a write: the file's lock goes with it
        return p_.fail(code, name() + ": " + why_);
    }
    p_.notice = writer_->note().empty() ? std::string() : name() + ": " + writer_->note();
    return kOk;
}

int Copy::writeFetched() {
    rows_.take(*st_);
    writer_->rowsReplaced();
    rowBase_ = p_.RowsRead;
    p_.RowsRead += static_cast<long>(rows_.fetched());
    rows_.applyInitialValues(rows_.fetched(), d_.destination);
    bool fits = true;
    for (size_t r = 0; fits && r < rows_.fetched(); ++r) fits = rows_.misfit(r).empty();
    if (fits && sendsAhead()) return sendInterval();
    if (!flight_.empty()) {
        // The ordinary way once every interval ahead is settled, their refusals counted first;
        // writing one again takes the row set, so the block waits aside meanwhile.
        const long base = rowBase_;
        RowSet held = rows_;
        if (int code = settleAll(); code != kOk) return code;
        rows_.copyFrom(held);
        writer_->rowsReplaced();
        rowBase_ = base;
    }
    return writeBlock();
}

int Copy::writeBlock() {
    const size_t n = rows_.fetched();
    for (size_t a = 0; a < n;) {
        // A row the source could not deliver whole, or whose values the destination cannot take
        // as they are, is refused here; the others go in runs.
        if (std::string misfit = rows_.misfit(a); !misfit.empty()) {
            if (int code = writer_->confirm(why_); code != kOk) return abort(code, name() + ": " + why_);
            if (!refuse(a, misfit)) return tooMany();
            ++a;
            continue;
        }
        size_t b = a + 1;
        while (b < n && rows_.misfit(b).empty()) ++b;
        if (int code = writeRun(a, b, n); code != kOk) return code;
        a = b;
    }
    // The interval ends with the block it was read in, so that its rows can be written again
    // should the destination take them back.
    if (d_.commit > 0 && writer_->pending() > 0) return commit(false);
    return kOk;
}

// Rows [a, b) of a block of n, none refused by the pipeline: in pieces that end the interval.
int Copy::writeRun(size_t a, size_t b, size_t n) {
    while (a < b) {
        const long pending = static_cast<long>(writer_->pending());
        size_t k = b - a;
        if (d_.commit > 0) k = std::min<size_t>(k, static_cast<size_t>(std::max(1L, d_.commit - pending)));
        // A whole interval: from its start, all its rows, or the source's last rows (a short
        // fetch ends the result).
        const bool whole = d_.commit > 0 && pending == 0 &&
                           (k == static_cast<size_t>(d_.commit) || (n < rows_.capacity() && a + k == n));
        if (pending == 0) intervalFrom_ = rowBase_ + static_cast<long>(a) + 1;
        intervalTo_ = rowBase_ + static_cast<long>(a + k);
        Writer::Result res = writer_->write(a, k, refusedThere(), why_, whole);
        counted();
        if (res == Writer::Result::NotOpen) return abort(writer_->openCode(), name() + ": " + why_);
        if (res == Writer::Result::Stopped) return tooMany();
        if (res == Writer::Result::Failed) return failedWrite(a, k);
        if (d_.commit > 0 && static_cast<long>(writer_->pending()) >= d_.commit)
            if (int code = commit(false); code != kOk) return code;
        a += k;
    }
    return kOk;
}

Writer::OnRefused Copy::refusedThere() {
    return [this](size_t r, const std::string& reason) { return refuse(r, reason + rows_.keyText(r, d_.destination)); };
}

bool Copy::refuse(size_t r, const std::string& reason) {
    std::vector<std::string> values;
    for (size_t c = 0; c < rows_.columns(); ++c) values.push_back(rows_.text(c, r));
    errors_.rows.push_back({d_.destinationTable, columns_, std::move(values), reason});
    ++p_.RowsInError;
    stopReason_ = rowText(r) + ": " + reason;
    return p_.RowsInError <= d_.errors;
}

int Copy::commit(bool last) {
    Writer::Result res = writer_->commit(last, refusedThere(), why_);
    counted();
    if (res == Writer::Result::Stopped) return tooMany();
    if (res != Writer::Result::Done) {
        doubt(intervalFrom_, intervalTo_, static_cast<long>(writer_->sentInDoubt()));
        return abort(kDestinationSqlError, name() + ": the commit of " + d_.destinationTable + " failed: " + why_);
    }
    return kOk;
}

int Copy::failedWrite(size_t a, size_t k) {
    doubt(rowBase_ + static_cast<long>(a) + 1, intervalTo_, static_cast<long>(writer_->sentInDoubt()));
    if (writer_->metLock()) return lockedOut(rowsText(a, k), why_);
    if (size_t lost = writer_->takenBack(); lost > 0)
        p_.takenBack = "The destination took back the " + std::to_string(lost) + " rows of " + d_.destinationTable +
                       " written since the last commit when it refused a row: they are not in it.";
    return abort(kDestinationSqlError,
                 name() + ": writing " + d_.destinationTable + " failed at " + rowsText(a, k) + ": " + why_);
}

int Copy::lockedOut(const std::string& rows, const std::string& why) {
    return abort(kDestinationSqlError, name() + ": " + d_.destinationTable +
                                           " is locked by another session: writing " + rows +
                                           " waited for a row it holds longer than the lock timeout allows: " + why);
}

void Copy::doubt(long from, long to, long rows) {
    if (rows <= 0) return;
    if (p_.RowsInDoubt == 0 || from < doubtFrom_) doubtFrom_ = from;
    if (p_.RowsInDoubt == 0 || to > doubtTo_) doubtTo_ = to;
    p_.RowsInDoubt += rows;
    p_.inDoubt = "The answer to the commit of rows " + std::to_string(doubtFrom_) + " to " + std::to_string(doubtTo_) +
                 " of " + d_.destinationTable + " never came: those " + std::to_string(p_.RowsInDoubt) +
                 " rows may or may not be in the destination.";
}

int Copy::tooMany() {
    return abort(kTooManyErrors, name() + ": more than " + std::to_string(d_.errors) + " rows in error in " +
                                     d_.destinationTable + ", the last at " + stopReason_);
}

int Copy::abort(int code, std::string message) {
    // What went ahead: committed, in doubt where its answers never came, or skipped by the server
    // after the failure and let go, as rows the run never took.
    drain();
    for (const Interval& iv : flight_) {
        if (iv.committed())
            keptAhead_ += iv.taken;
        else if (iv.failure.kind == Fault::Stalled || iv.failure.kind == Fault::ConnectionLost)
            doubt(iv.firstRow(), iv.lastRow(), static_cast<long>(iv.count()));
        else if (iv.skipped)
            p_.RowsRead -= static_cast<long>(iv.count());
    }
    flight_.clear();
    dst_.rollback();
    p_.RowsWritten = (writer_ ? static_cast<long>(writer_->kept()) : 0) + keptAhead_;
    return p_.fail(code, std::move(message));
}

void Copy::counted() { p_.RowsWritten = static_cast<long>(writer_->kept() + writer_->pending()) + keptAhead_; }

} // namespace rt::pipe
