#include "engine.h"

#include <algorithm>

#include "../library.h"
#include "rowset.h"
#include "writer.h"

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

void Pipeline::begin() {
    RowsRead = RowsWritten = RowsInError = RowsInDoubt = 0;
    lastError.clear();
    notice.clear();
    inDoubt.clear();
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
        code = copy(d, source, destination, errors, args);
    }
    pipeMeter();
    return code;
}

int Pipeline::run(const Definition& d, Transaction& source, Transaction& destination, ErrorRows& errors,
                  const std::vector<Value>& args) {
    begin();
    int code = copy(d, source, destination, errors, args);
    pipeMeter();
    return code;
}

int Pipeline::copy(const Definition& d, Transaction& source, Transaction& destination, ErrorRows& errors,
                   const std::vector<Value>& args) {
    const std::string& name = d.name;
    if (!source.connected()) return fail(kMissingConnection, name + ": the source transaction is not connected");
    if (!destination.connected())
        return fail(kMissingConnection, name + ": the destination transaction is not connected");
    if (std::none_of(d.destination.begin(), d.destination.end(), [](const Column& c) { return c.key; }))
        return fail(kKeyRequired, name + ": the destination " + d.destinationTable + " marks no key");
    if (d.source.empty() || d.source.size() != d.destination.size())
        return fail(kColumnMismatch, name + ": " + std::to_string(d.source.size()) + " source columns for " +
                                         std::to_string(d.destination.size()) + " destination columns");
    const std::vector<Argument>& declared = d.arguments.empty() ? d.retrieval.args : d.arguments;
    // A declared argument no value is given for is null: a definition filtered by district, started
    // with the year alone, copies every district of the year.
    std::vector<Value> given = args;
    if (given.size() < declared.size()) given.resize(declared.size());
    std::vector<std::string> destinationNames;
    for (const Column& c : d.destination) destinationNames.push_back(c.name);
    const auto refusedColumns = std::make_shared<const std::vector<std::string>>(std::move(destinationNames));

    // The source: one statement fetching row arrays into the buffers the destination writes from.
    std::string sourceFailure = name + ": the retrieval on " + d.sourceTable + " failed: ";
    std::vector<std::string> hostNames;
    std::string why, sql = selectSql(d.retrieval);
    size_t block = d.commit > 0 ? std::clamp<size_t>(static_cast<size_t>(d.commit), 1, kMaxBlock) : kDefaultBlock;
    Outcome prepared;
    std::unique_ptr<Statement> st = source.dialect().prepareRead(
        source, sql, hostNames, block * std::max<size_t>(1, kServerRows / block), prepared);
    if (!st) return fail(kSourceSqlError, sourceFailure + prepared.words);
    BoundValues binding;
    if (!bindArguments(*st, hostNames, declared, given, binding, why)) return fail(kWrongArguments, name + ": " + why);
    RowSet rows;
    rows.build(d, block, rulesOf(destination.dialect(), destination.refusesInvalidUtf8()));
    if (odbc::Diag dg = rows.bindForFetch(*st); !dg.ok()) return fail(kSourceSqlError, sourceFailure + dg.text());
    odbc::Diag executed;
    {
        Waiting waiting(source);
        executed = st->execute();
    }
    if (!executed.ok()) return fail(kSourceSqlError, sourceFailure + source.outcomeOf(executed).words);
    int resultCols = st->resultColumns();
    if (static_cast<size_t>(resultCols) != rows.columns())
        return fail(kColumnMismatch, name + ": the retrieval yields " + std::to_string(resultCols) + " columns for " +
                                         std::to_string(rows.columns()) + " source columns");

    Writer writer(destination, d, rows);
    if (int code = writer.open(why); code != kOk) {
        destination.rollback(); // its probes may have begun a write: the file's lock goes with it
        return fail(code, name + ": " + why);
    }
    notice = writer.note().empty() ? std::string() : name + ": " + writer.note();

    long committed = 0;     // rows written and committed
    long sinceCommit = 0;   // rows written since the last commit
    long intervalFrom = 0, intervalTo = 0; // the rows read of the uncommitted interval (1-based)
    long rowBase = 0;       // rows read before the current block
    std::string stopReason; // the last refusal, when it ends the run
    auto rowText = [&](size_t r) { return "row " + std::to_string(rowBase + static_cast<long>(r) + 1); };
    auto abort = [&](int code, std::string message) {
        destination.rollback();
        RowsWritten = committed;
        return fail(code, std::move(message));
    };
    auto refuse = [&](size_t r, const std::string& reason) {
        std::vector<std::string> values;
        for (size_t c = 0; c < rows.columns(); ++c) values.push_back(rows.text(c, r));
        errors.rows.push_back({d.destinationTable, refusedColumns, std::move(values), reason});
        ++RowsInError;
        stopReason = rowText(r) + ": " + reason;
        return RowsInError <= d.errors;
    };
    // The destination's own words name no row: the reason adds the row's key.
    auto refusedThere = [&](size_t r, const std::string& reason) {
        return refuse(r, reason + rows.keyText(r, d.destination));
    };
    auto tooMany = [&] {
        return abort(kTooManyErrors, name + ": more than " + std::to_string(d.errors) + " rows in error in " +
                                         d.destinationTable + ", the last at " + stopReason);
    };
    // Rows sent with their commit when the connection went: the server may have committed them.
    auto doubt = [&](long from, long to, long rows) {
        if (rows <= 0) return;
        RowsInDoubt = rows;
        inDoubt = "The answer to the commit of rows " + std::to_string(from) + " to " + std::to_string(to) + " of " +
                  d.destinationTable + " never came: those " + std::to_string(rows) +
                  " rows may or may not be in the destination.";
    };
    // The commits of the interval keep a SQLite destination's log going; the last one folds it in.
    auto commit = [&](bool last, std::string& message) {
        if (Outcome o = destination.commitWork(last); !o.ok()) {
            message = o.words;
            if (o.kind == Fault::Stalled || o.kind == Fault::ConnectionLost)
                doubt(intervalFrom, intervalTo, RowsWritten - committed);
            return false;
        }
        writer.committed();
        committed = RowsWritten;
        sinceCommit = 0;
        return true;
    };

    for (;;) {
        odbc::Diag fetched;
        {
            Waiting waiting(source);
            fetched = st->fetch();
        }
        if (fetched.noData()) break;
        if (!fetched.ok())
            return abort(kSourceSqlError, sourceFailure + "after row " + std::to_string(RowsRead) + ": " +
                                              source.outcomeOf(fetched).words);
        rows.take(*st);
        size_t n = rows.fetched();
        rowBase = RowsRead;
        RowsRead += static_cast<long>(n);
        rows.applyInitialValues(n, d.destination);
        for (size_t a = 0; a < n;) {
            // A row the source could not deliver whole, or whose values the destination cannot take
            // as they are, is refused here; the others go in runs.
            if (std::string misfit = rows.misfit(a); !misfit.empty()) {
                if (int code = writer.confirm(why); code != kOk) return abort(code, name + ": " + why);
                if (!refuse(a, misfit)) return tooMany();
                ++a;
                continue;
            }
            size_t b = a + 1;
            while (b < n && rows.misfit(b).empty()) ++b;
            while (a < b) {
                size_t k = b - a;
                if (d.commit > 0) k = std::min<size_t>(k, static_cast<size_t>(d.commit - sinceCommit));
                // A whole interval: from its start, all its rows, or the source's last rows (a
                // short fetch ends the result).
                bool whole = d.commit > 0 && sinceCommit == 0 &&
                             (k == static_cast<size_t>(d.commit) || (n < rows.capacity() && a + k == n));
                size_t written = 0;
                if (sinceCommit == 0) intervalFrom = rowBase + static_cast<long>(a) + 1;
                intervalTo = rowBase + static_cast<long>(a + k);
                Writer::Result res = writer.write(a, k, written, refusedThere, why, whole);
                RowsWritten += static_cast<long>(written);
                sinceCommit += static_cast<long>(written);
                if (writer.committedWithWrite()) {
                    committed = RowsWritten;
                    sinceCommit = 0;
                }
                if (res == Writer::Result::NotOpen) return abort(writer.openCode(), name + ": " + why);
                if (res == Writer::Result::Stopped) return tooMany();
                if (res == Writer::Result::Failed) {
                    doubt(rowBase + static_cast<long>(a) + 1, intervalTo, static_cast<long>(writer.sentInDoubt()));
                    return abort(kDestinationSqlError, name + ": writing " + d.destinationTable + " failed at " +
                                                           rowText(a) + ": " + why);
                }
                if (d.commit > 0 && sinceCommit >= d.commit && !commit(false, why))
                    return abort(kDestinationSqlError,
                                 name + ": the commit of " + d.destinationTable + " failed: " + why);
                a += k;
            }
        }
        pipeMeter();
    }
    if (int code = writer.confirm(why); code != kOk) return abort(code, name + ": " + why);
    if (!commit(true, why))
        return abort(kDestinationSqlError,
                     name + ": the commit of " + d.destinationTable + " failed: " + why);
    return kOk;
}

} // namespace rt::pipe
