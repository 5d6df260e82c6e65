#include "runtime/pipeline/engine.h"

#include <algorithm>

#include "runtime/core/library.h"
#include "runtime/pipeline/rowset.h"
#include "runtime/pipeline/writer.h"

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

// The copy of one definition: the source read block by block into the row set, each block written
// by the writer inside the commit interval, the refused rows listed, the counts kept to what the
// destination confirmed.
class Copy {
public:
    Copy(Pipeline& p, const Definition& d, Transaction& source, Transaction& destination, ErrorRows& errors)
        : p_(p), d_(d), src_(source), dst_(destination), errors_(errors) {}

    int run(const std::vector<Value>& args) {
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
        if (int code = writer_->confirm(why_); code != kOk) return abort(code, name() + ": " + why_);
        return commit(true);
    }

private:
    const std::string& name() const { return d_.name; }
    std::string sourceFailure() const { return name() + ": the retrieval on " + d_.sourceTable + " failed: "; }
    std::string rowText(size_t r) const { return "row " + std::to_string(rowBase_ + static_cast<long>(r) + 1); }
    // "rows 101 to 200" (or "row 101") of the rows read.
    std::string rowsText(size_t first, size_t count) const {
        if (count <= 1) return rowText(first);
        return "rows " + std::to_string(rowBase_ + static_cast<long>(first) + 1) + " to " +
               std::to_string(rowBase_ + static_cast<long>(first + count));
    }

    // The checks, the source's statement executed and the writer open.
    int open(const std::vector<Value>& args) {
        if (!src_.connected()) return p_.fail(kMissingConnection, name() + ": the source transaction is not connected");
        if (!dst_.connected())
            return p_.fail(kMissingConnection, name() + ": the destination transaction is not connected");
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

    // The block just fetched: rows the pipeline refuses itself one by one, the others in runs.
    int writeFetched() {
        rows_.take(*st_);
        writer_->rowsReplaced();
        const size_t n = rows_.fetched();
        rowBase_ = p_.RowsRead;
        p_.RowsRead += static_cast<long>(n);
        rows_.applyInitialValues(n, d_.destination);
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
    int writeRun(size_t a, size_t b, size_t n) {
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
            p_.RowsWritten = static_cast<long>(writer_->kept() + writer_->pending());
            if (res == Writer::Result::NotOpen) return abort(writer_->openCode(), name() + ": " + why_);
            if (res == Writer::Result::Stopped) return tooMany();
            if (res == Writer::Result::Failed) return failedWrite(a, k);
            if (d_.commit > 0 && static_cast<long>(writer_->pending()) >= d_.commit)
                if (int code = commit(false); code != kOk) return code;
            a += k;
        }
        return kOk;
    }

    // The writer's refusals: the destination's own words name no row, so its key is added.
    Writer::OnRefused refusedThere() {
        return [this](size_t r, const std::string& reason) { return refuse(r, reason + rows_.keyText(r, d_.destination)); };
    }

    bool refuse(size_t r, const std::string& reason) {
        std::vector<std::string> values;
        for (size_t c = 0; c < rows_.columns(); ++c) values.push_back(rows_.text(c, r));
        errors_.rows.push_back({d_.destinationTable, columns_, std::move(values), reason});
        ++p_.RowsInError;
        stopReason_ = rowText(r) + ": " + reason;
        return p_.RowsInError <= d_.errors;
    }

    int commit(bool last) {
        Writer::Result res = writer_->commit(last, refusedThere(), why_);
        p_.RowsWritten = static_cast<long>(writer_->kept() + writer_->pending());
        if (res == Writer::Result::Stopped) return tooMany();
        if (res != Writer::Result::Done) {
            doubt(intervalFrom_, intervalTo_, static_cast<long>(writer_->sentInDoubt()));
            return abort(kDestinationSqlError, name() + ": the commit of " + d_.destinationTable + " failed: " + why_);
        }
        return kOk;
    }

    // A write that failed as a whole, for rows [a, a + k) of the block.
    int failedWrite(size_t a, size_t k) {
        doubt(rowBase_ + static_cast<long>(a) + 1, intervalTo_, static_cast<long>(writer_->sentInDoubt()));
        if (writer_->metLock())
            return abort(kDestinationSqlError, name() + ": " + d_.destinationTable +
                                                   " is locked by another session: writing " + rowsText(a, k) +
                                                   " waited for a row it holds longer than the lock timeout allows: " +
                                                   why_);
        if (size_t lost = writer_->takenBack(); lost > 0)
            p_.takenBack = "The destination took back the " + std::to_string(lost) + " rows of " + d_.destinationTable +
                           " written since the last commit when it refused a row: they are not in it.";
        return abort(kDestinationSqlError,
                     name() + ": writing " + d_.destinationTable + " failed at " + rowsText(a, k) + ": " + why_);
    }

    // Rows sent with their commit when the connection went: the server may have committed them.
    void doubt(long from, long to, long rows) {
        if (rows <= 0) return;
        p_.RowsInDoubt = rows;
        p_.inDoubt = "The answer to the commit of rows " + std::to_string(from) + " to " + std::to_string(to) + " of " +
                     d_.destinationTable + " never came: those " + std::to_string(rows) +
                     " rows may or may not be in the destination.";
    }

    int tooMany() {
        return abort(kTooManyErrors, name() + ": more than " + std::to_string(d_.errors) + " rows in error in " +
                                         d_.destinationTable + ", the last at " + stopReason_);
    }

    // Any failure after rows have moved: the open transaction is taken back, and what it held is not written.
    int abort(int code, std::string message) {
        dst_.rollback();
        p_.RowsWritten = writer_ ? static_cast<long>(writer_->kept()) : 0;
        return p_.fail(code, std::move(message));
    }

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
    std::string stopReason_;                // the last refusal, when it ends the run
};

void Pipeline::begin() {
    RowsRead = RowsWritten = RowsInError = RowsInDoubt = 0;
    lastError.clear();
    notice.clear();
    inDoubt.clear();
    takenBack.clear();
    pipeStart();
}

int Pipeline::fail(int code, std::string message) {
    lastError = std::move(message);
    return code;
}

int Pipeline::Start(Transaction& source, Transaction& destination, ErrorRows& errors, const std::vector<Value>& args) {
    begin();
    int code;
    Definition d;
    std::string why;
    if (const std::string* text = LibraryList::instance().findDefinition(DataObject); !text)
        code = fail(kPipeOpenFailed, "No library holds the pipeline definition '" + DataObject + "'");
    else if (!parseDefinition(DataObject, *text, d, why))
        code = fail(kBadTableSyntax, why);
    else {
        if (d.name.empty()) d.name = DataObject;
        code = Copy(*this, d, source, destination, errors).run(args);
    }
    pipeMeter();
    return code;
}

int Pipeline::run(const Definition& d, Transaction& source, Transaction& destination, ErrorRows& errors,
                  const std::vector<Value>& args) {
    begin();
    int code = Copy(*this, d, source, destination, errors).run(args);
    pipeMeter();
    return code;
}

} // namespace rt::pipe
