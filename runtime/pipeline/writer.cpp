#include "writer.h"

#include "engine.h"

namespace rt::pipe {
namespace {

bool genericWrites = false;

std::string join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : std::string()) + items[i];
    return out;
}

// Whether a failure (its SQLSTATE and native code) concerns the rows written (a constraint, a value
// the column cannot take) rather than the destination as a whole.
bool refusesRows(const std::string& state, long native, Target t) {
    if (t == Target::SQLite) {
        switch (native & 0xff) { // SQLITE_TOOBIG, SQLITE_CONSTRAINT, SQLITE_MISMATCH, SQLITE_RANGE
        case 18: case 19: case 20: case 25: return true;
        default: return false;
        }
    }
    // data exception, integrity, and a key given twice in one statement (cardinality)
    if (state.rfind("21", 0) == 0 || state.rfind("22", 0) == 0 || state.rfind("23", 0) == 0) return true;
    return t != Target::PostgreSQL && (state.empty() || state == "HY000");
}

} // namespace

size_t maxParameters(Target t) {
    // SQLite takes up to 32766 (SQLITE_MAX_VARIABLE_NUMBER). The PostgreSQL driver, with server-side
    // prepare (UseServerSidePrepare=1, as the data sources set it), has the server describe the
    // statement: the reply lists 4 bytes per parameter after 6 bytes of header, and the client library
    // refuses a reply of this kind longer than 30000 bytes as a loss of synchronisation, dropping the
    // connection. So at most (30000 - 6) / 4 = 7498 parameters; without server-side prepare there is
    // no such reply, and the same bound holds safely.
    return t == Target::PostgreSQL ? (30000 - 6) / 4 : 30000;
}

void setGenericWrites(bool on) { genericWrites = on; }

Writer::Writer(Transaction& destination, const Definition& d, RowSet& rows) : dst_(destination), def_(d), rows_(rows) {}

Target Writer::target() const {
    return genericWrites && dst_.target() == Target::PostgreSQL ? Target::Other : dst_.target();
}

bool Writer::probe(const std::string& sql, std::string& message) {
    dst_.executeImmediate(sql); // sent whole: one request, where a prepared one costs the driver more
    if (dst_.SQLCode == 0) return true;
    message = dst_.SQLErrText;
    probeState_ = dst_.SQLState;
    probeNative_ = dst_.SQLDBCode;
    return false;
}

bool Writer::prepare(Prepared& s, const std::string& sql, std::vector<size_t> params, std::string& message) {
    s.stmt = dst_.prepare(sql);
    if (!s.stmt) {
        message = dst_.SQLErrText;
        return false;
    }
    s.params = std::move(params);
    s.boundAt = static_cast<size_t>(-1);
    return true;
}

Writer::~Writer() {
    if (autocommit_) dst_.setAutocommit(false);
}

bool Writer::autocommitTo(bool on, std::string& message) {
    if (autocommit_ == on) return true;
    dst_.setAutocommit(on);
    if (dst_.SQLCode != 0) {
        message = dst_.SQLErrText;
        return false;
    }
    autocommit_ = on;
    return true;
}

int Writer::open(std::string& message) {
    Target t = target();
    table_ = quoteIdentifier(def_.destinationTable, t);
    cols_.clear(), keys_.clear(), keyCols_.clear(), nonKeyCols_.clear();
    std::vector<std::string> sets;
    for (size_t i = 0; i < rows_.columns(); ++i) {
        const Column& c = def_.destination[i];
        std::string q = quoteIdentifier(c.name, t);
        cols_.push_back(q);
        if (c.key) {
            keys_.push_back(q);
            keyCols_.push_back(i);
        } else {
            sets.push_back(q + " = excluded." + q);
            nonKeyCols_.push_back(i);
        }
    }
    conflict_ = " ON CONFLICT (" + join(keys_, ", ") + ") DO " +
                (sets.empty() ? std::string("NOTHING") : "UPDATE SET " + join(sets, ", "));
    if (t == Target::PostgreSQL) {
        // Nothing is asked at the start: the first block's statement shows whether the table takes
        // it, and only when that fails is the destination asked why (confirm). A table of no rows
        // is asked at its end.
        mode_ = Mode::Array;
        checked_ = false;
        prepareArrays();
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
    Target t = target();
    // Qualified names: SQLite reads an unknown "name" alone as a string.
    std::vector<std::string> qualified;
    for (const std::string& c : cols_) qualified.push_back(table_ + "." + c);
    bool upserts = t == Target::SQLite || t == Target::PostgreSQL;
    // A lost connection or a database held by another program says nothing of the table.
    auto failedWhole = [&](const std::string& why) {
        if (dst_.fault() == Fault::None) return false;
        message = "Writing " + def_.destinationTable + " failed: " + why;
        return true;
    };
    // One request when all is well: a no-row INSERT ... SELECT of every column shows that the
    // columns are there and that the key columns have the unique key the upsert needs, and touches
    // nothing. Only when it fails is the destination asked what is missing.
    std::string why, keyWhy;
    mode_ = Mode::Array;
    if (upserts && probe("INSERT INTO " + table_ + " (" + join(cols_, ", ") + ") SELECT " + join(qualified, ", ") +
                             " FROM " + table_ + " WHERE 1 = 0" + conflict_,
                         keyWhy))
        return kOk;
    std::string keyState = probeState_;
    long keyNative = probeNative_;
    if (upserts && failedWhole(keyWhy)) return kDestinationSqlError;
    if (!probe("SELECT " + join(qualified, ", ") + " FROM " + table_ + " WHERE 1 = 0", why)) {
        if (failedWhole(why)) return kDestinationSqlError;
        std::string missing;
        if (!probe("SELECT * FROM " + table_ + " WHERE 1 = 0", missing)) {
            if (failedWhole(missing)) return kDestinationSqlError;
            message = "Table " + def_.destinationTable + " does not exist in the destination: " + missing;
            return kTableDoesNotExist;
        }
        message = "The columns of " + def_.destinationTable + " do not match the definition: " + why;
        return kColumnMismatch;
    }
    if (!upserts) {
        mode_ = Mode::Merge;
        return kOk;
    }
    // Only a missing unique key (SQLITE_ERROR, or PostgreSQL's 42P10) leaves the row-by-row way;
    // a locked or read-only destination fails here.
    if (t == Target::SQLite ? (keyNative & 0xff) != 1 : keyState != "42P10") {
        message = "Writing " + def_.destinationTable + " failed: " + keyWhy;
        return kDestinationSqlError;
    }
    mode_ = Mode::RowByRow;
    return kOk;
}

void Writer::prepareArrays() {
    // Each column's values as one array, of the type that the column's values are read as; the
    // INSERT then brings each to its column's type as it does a value given for that column.
    unnest_ = "INSERT INTO " + table_ + " (" + join(cols_, ", ") + ") SELECT * FROM unnest(";
    arrayTypes_.clear();
    for (size_t i = 0; i < rows_.columns(); ++i) {
        const ColumnBuffer& b = rows_.column(i);
        arrayTypes_.push_back(b.kind == Kind::Timestamp ? "::timestamp[]"
                              : b.kind == Kind::Int     ? "::int8[]"
                              : b.number                ? "::numeric[]"
                              : b.kind == Kind::Real    ? "::float8[]"
                                                        : "::text[]");
    }
}

int Writer::prepareMode(std::string& message) {
    if (mode_ == Mode::Merge) return openMerge(message);
    std::vector<size_t> all;
    for (size_t i = 0; i < cols_.size(); ++i) all.push_back(i);
    std::vector<std::string> marks(cols_.size(), "?");
    std::string insert = "INSERT INTO " + table_ + " (" + join(cols_, ", ") + ") VALUES (" + join(marks, ", ") + ")";
    if (mode_ == Mode::Array) {
        if (!prepare(upsert_, insert + conflict_, all, message)) return kDestinationSqlError;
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
    std::string sql = mergeRowSql(target(), table_, cols_, key, params);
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

bool Writer::execute(Prepared& s, size_t first, size_t count, size_t& processed, std::string& reason) {
    if (s.boundAt != first) {
        odbc::Diag d = rows_.bindAsParams(*s.stmt, s.params, first);
        if (!d.ok()) {
            reason = d.text();
            return false;
        }
        s.boundAt = first;
    }
    processed = 0;
    odbc::Diag d;
    {
        Waiting waiting(dst_);
        d = s.stmt->execute(count, &processed);
    }
    rowCount_ = d.ok() ? s.stmt->rowCount() : 0;
    if (!d.ok()) {
        rowProblem_ = refusesRows(d.firstState(), d.firstNative(), target());
        dst_.setOutcome(d); // the transaction learns of a lost connection or a database in use
        reason = dst_.SQLErrText;
    }
    s.stmt->closeCursor();
    return d.ok();
}

bool Writer::executeLiterals(size_t first, size_t count, std::string& reason) {
    std::string sql, items;
    sql.reserve(literalBytes_ * count / std::max<size_t>(1, literalRows_) + 256);
    sql += unnest_;
    for (size_t c = 0; c < rows_.columns(); ++c) {
        items = "{";
        for (size_t r = first; r < first + count; ++r) {
            if (r != first) items += ',';
            rows_.appendArrayItem(items, c, r);
        }
        items += '}';
        if (c) sql += ", ";
        appendEscapeLiteral(sql, items);
        sql += arrayTypes_[c];
    }
    literalBytes_ = sql.size(), literalRows_ = count;
    sql += ")" + conflict_;
    dst_.executeImmediate(sql);
    rowProblem_ = dst_.SQLCode != 0 && refusesRows(dst_.SQLState, dst_.SQLDBCode, Target::PostgreSQL);
    // In autocommit mode the statement carries its commit: if its answer never came, the server may
    // have committed it.
    if (dst_.SQLCode != 0 && autocommit_ && (dst_.fault() == Fault::Stalled || dst_.fault() == Fault::ConnectionLost))
        inDoubt_ = count;
    // Run, or refused for its rows: the table takes the statement.
    if (dst_.SQLCode == 0 || rowProblem_) checked_ = true;
    if (dst_.SQLCode == 0) return true;
    reason = dst_.SQLErrText;
    return false;
}

bool Writer::lostPending(const std::string& reason, std::string& message) {
    if (autocommit_ || pending_ == 0 || dst_.keptWorkAfterRefusal()) return false;
    message = "the destination took back the " + std::to_string(pending_) +
              " rows written since the last commit when it refused a row: " + reason;
    pending_ = 0;
    return true;
}

Writer::Result Writer::write(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                             std::string& message, bool wholeInterval) {
    // A commit interval written by one statement to a server is committed by the server with it,
    // in the same request: the statement runs in autocommit mode. Anything else runs in the
    // pipeline's transaction, committed at the interval's end.
    bool together = wholeInterval && mode_ == Mode::Array && target() == Target::PostgreSQL;
    inDoubt_ = 0;
    if (!autocommitTo(together, message)) return Result::Failed;
    Result r = writeAny(first, count, written, onRefused, message);
    committedWith_ = autocommit_ && r == Result::Done;
    return r;
}

Writer::Result Writer::writeAny(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                                std::string& message) {
    if (mode_ == Mode::RowByRow) return writeRows(first, count, written, onRefused, message);
    if (!checked_) {
        Result r = writeBlock(first, count, written, onRefused, message);
        if (r != Result::Failed || checked_ || dst_.fault() != Fault::None) return r;
        // The statement itself was refused: the destination is asked what it lacks.
        std::string why;
        openCode_ = confirm(why);
        if (openCode_ != kOk) {
            message = why;
            return Result::NotOpen;
        }
        if (mode_ == Mode::RowByRow) return writeRows(first, count, written, onRefused, message);
        return r;
    }
    // A block goes whole (the one-row statement as a parameter array, or PostgreSQL's values written
    // out, take no more parameters for more rows); a merge goes in arrays as long as the driver takes.
    if (mode_ == Mode::Array) return writeBlock(first, count, written, onRefused, message);
    for (size_t pos = first, end = first + count; pos < end;) {
        size_t n = std::min(perArray_, end - pos);
        Result r = writeSets(pos, n, written, onRefused, message);
        if (r != Result::Done) return r;
        pos += n;
    }
    return Result::Done;
}

Writer::Result Writer::writeBlock(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                                  std::string& message) {
    if (dst_.reRunsCheaply()) return writeLite(first, count, written, onRefused, message);
    return writeHalves(first, count, written, onRefused, message);
}

Writer::Result Writer::writeLite(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                                 std::string& message) {
    size_t pos = first, end = first + count;
    while (pos < end) {
        size_t n = end - pos;
        size_t processed = 0;
        std::string reason;
        if (execute(upsert_, pos, n, processed, reason)) {
            written += n;
            wrote(n);
            return Result::Done;
        }
        // The driver stops at the refused row: the rows before it are written.
        size_t done = std::min<size_t>(processed, n - 1);
        written += done;
        wrote(done);
        if (!rowProblem_) {
            message = reason;
            return Result::Failed;
        }
        if (!onRefused(pos + done, reason)) return Result::Stopped;
        pos += done + 1;
    }
    return Result::Done;
}

Writer::Result Writer::writeHalves(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                                   std::string& message) {
    std::string reason;
    rowProblem_ = true;
    if (executeLiterals(first, count, reason)) {
        written += count;
        wrote(count);
        return Result::Done;
    }
    if (!rowProblem_ || lostPending(reason, message)) {
        if (!rowProblem_) message = reason;
        return Result::Failed;
    }
    // The halves that find the refused rows belong to the interval's transaction, not each its own.
    if (!autocommitTo(false, message)) return Result::Failed;
    if (count == 1) return onRefused(first, reason) ? Result::Done : Result::Stopped;
    size_t half = count / 2;
    Result r = writeHalves(first, half, written, onRefused, message);
    if (r != Result::Done) return r;
    return writeHalves(first + half, count - half, written, onRefused, message);
}

Writer::Result Writer::writeRows(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                                 std::string& message) {
    for (size_t r = first; r < first + count; ++r) {
        size_t processed = 0;
        std::string reason;
        bool ok = execute(update_, r, 1, processed, reason);
        if (ok && rowCount_ == 0) ok = execute(insert_, r, 1, processed, reason);
        if (ok) {
            ++written;
            wrote(1);
            continue;
        }
        if (!rowProblem_ || lostPending(reason, message)) {
            if (!rowProblem_) message = reason;
            return Result::Failed;
        }
        if (!onRefused(r, reason)) return Result::Stopped;
    }
    return Result::Done;
}

Writer::Result Writer::writeSets(size_t first, size_t count, size_t& written, const OnRefused& onRefused,
                                 std::string& message) {
    if (count == 0) return Result::Done;
    std::fill(status_.begin(), status_.begin() + static_cast<std::ptrdiff_t>(count), SQL_PARAM_UNUSED);
    size_t processed = 0;
    std::string reason;
    rowProblem_ = true;
    if (execute(merge_, first, count, processed, reason)) {
        written += count;
        wrote(count);
        return Result::Done;
    }
    if (!rowProblem_ || lostPending(reason, message)) {
        if (!rowProblem_) message = reason;
        return Result::Failed;
    }
    // The refused row: the one the driver marks so, else the last it processed when it stopped
    // early. A driver that sends the array in batches may name none: it marks every row of the
    // batch that failed as refused (the PostgreSQL driver, 100 at a time), or none
    // (SQL_PARAM_DIAG_UNAVAILABLE); a row is taken as named only when it alone is marked.
    // Whatever the driver kept or undid of the other rows, they go again: an upsert by key written
    // twice is written once.
    size_t bad = count, refused = 0;
    for (size_t k = 0; k < count; ++k)
        if (status_[k] == SQL_PARAM_ERROR && refused++ == 0) bad = k;
    if (refused > 1) bad = count;
    if (count == 1) bad = 0;
    if (bad == count && refused == 0 && processed >= 1 && processed < count) bad = processed - 1;
    if (bad == count) { // the driver names no row: halves until the refused one stands alone
        size_t half = count / 2;
        Result r = writeSets(first, half, written, onRefused, message);
        return r != Result::Done ? r : writeSets(first + half, count - half, written, onRefused, message);
    }
    Result r = writeSets(first, bad, written, onRefused, message);
    if (r != Result::Done) return r;
    if (!onRefused(first + bad, reason)) return Result::Stopped;
    return writeSets(first + bad + 1, count - bad - 1, written, onRefused, message);
}

} // namespace rt::pipe
