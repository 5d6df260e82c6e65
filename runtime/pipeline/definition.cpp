/*
 * Turns the text of a pipeline definition into a Definition and back. DefinitionReader splits the
 * text into lines, then reads the sections in a fixed order, each line through its own Reader. The
 * retrieval sits inside a quoted value, so its escapes are undone once before readRetrieval parses
 * it as a text of its own. Reader failures travel as ParseError, gain a line number as LineError
 * and end as the error string of parseDefinition. The write functions repeat the order and spacing
 * the readers expect, so a change on one side needs its counterpart on the other.
 */
#include "runtime/pipeline/definition.h"

#include <cctype>
#include <cstdlib>

#include "runtime/core/builtins.h"

namespace rt::pipe {
namespace {

// A failed read: what was expected, and where.
struct ParseError {
    // Holds only the expectation. The position comes from the Reader, whose cursor stays where
    // reading stopped, so whoever catches this must have declared the Reader outside the try
    // block.
    std::string what;
};

// ---- quoting -------------------------------------------------------------------------------------
// One rule at both levels: a tilde makes the next character literal, so a quote inside a value is
// written ~" and a tilde ~~.

std::string quote(std::string_view v) {
    std::string out = "\"";
    for (char c : v) {
        // The tilde itself must be escaped too, or it would swallow the character after it on
        // reading: a"b~ is written "a~"b~~".
        if (c == '"' || c == '~') out += '~';
        out += c;
    }
    return out + '"';
}

// ---- a cursor over one piece of text -------------------------------------------------------------

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    size_t pos() const { return i_; }
    bool atEnd() const { return i_ >= s_.size(); }
    std::string_view rest() const { return s_.substr(i_); }

    // Near the end substr yields fewer characters than w has, so the comparison is simply false;
    // i_ never passes the size, which substr would answer with an exception.
    bool lookingAt(std::string_view w) const { return s_.substr(i_, w.size()) == w; }
    bool accept(std::string_view w) {
        // A mismatch leaves the cursor where it was, so callers can try one alternative after
        // another and an error still points at the start of the unmatched item.
        if (!lookingAt(w)) return false;
        i_ += w.size();
        return true;
    }
    void expect(std::string_view w) {
        if (!accept(w)) fail("'" + std::string(w) + "'");
    }
    // Blanks between items of a retrieval carry no meaning.
    size_t skipBlanks() {
        // The count matters only to readRetrieval, which records whether blanks ended the
        // statement; other callers drop it.
        size_t n = 0;
        while (!atEnd() && s_[i_] == ' ') ++i_, ++n;
        return n;
    }
    // A quoted value; tilde escapes undone.
    std::string quoted() {
        if (!accept("\"")) fail("a quoted value");
        std::string out;
        while (!atEnd()) {
            char c = s_[i_++];
            if (c == '~') {
                // A tilde as the last character has nothing to make literal, so the value counts
                // as unclosed. Only an unescaped quote returns successfully.
                if (atEnd()) break;
                out += s_[i_++];
            } else if (c == '"') {
                return out;
            } else {
                out += c;
            }
        }
        fail("the closing quote of a value");
    }
    // A bare word or number: letters, digits, '_' and '.'.
    std::string bare(const char* what) {
        // The cast matters because isalnum is undefined for negative char values. A word of no
        // characters is refused, so callers never get an empty string.
        size_t b = i_;
        while (!atEnd() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '.')) ++i_;
        if (b == i_) fail(what);
        return std::string(s_.substr(b, i_ - b));
    }
    [[noreturn]] void fail(const std::string& expected) const { throw ParseError{expected}; }

private:
    std::string_view s_;
    size_t i_ = 0;
};

// ---- the retrieval -------------------------------------------------------------------------------

constexpr int kMaxNesting = 8;

// Declared ahead because readCondition and readRetrieval call each other for nested selections.
void readRetrieval(Reader& r, Retrieval& out, bool nested, int depth);

void readCondition(Reader& r, Condition& c, int depth) {
    r.skipBlanks();
    r.expect("EXP1");
    r.skipBlanks();
    r.expect("=");
    r.skipBlanks();
    c.exp1 = r.quoted();
    r.skipBlanks();
    r.expect("OP");
    r.skipBlanks();
    r.expect("=");
    r.skipBlanks();
    c.op = r.quoted();
    r.skipBlanks();
    // A condition compares with either a nested selection or EXP2, never both; with NEST, exp2
    // stays empty.
    if (r.accept("NEST")) {
        r.skipBlanks();
        r.expect("=");
        r.skipBlanks();
        // The outermost retrieval has depth 0, so nested ones may reach depth 8, and a NEST inside
        // a condition at that depth is refused. This bounds the recursion whatever the text holds.
        if (depth >= kMaxNesting) r.fail("no deeper nesting of selections");
        c.nest = std::make_shared<Retrieval>();
        readRetrieval(r, *c.nest, true, depth + 1);
    } else {
        r.expect("EXP2");
        r.skipBlanks();
        r.expect("=");
        r.skipBlanks();
        c.exp2 = r.quoted();
    }
    r.skipBlanks();
    if (r.accept("LOGIC")) {
        r.skipBlanks();
        r.expect("=");
        r.skipBlanks();
        c.logic = r.quoted();
        r.skipBlanks();
    }
    // Closes the WHERE( that readRetrieval consumed before calling here.
    r.expect(")");
}

void readRetrieval(Reader& r, Retrieval& out, bool nested, int depth) {
    out = Retrieval{};
    r.expect("PBSELECT(");
    r.skipBlanks();
    // Remembered because writeRetrieval spaces the long and short forms differently.
    out.longForm = r.accept("VERSION(400)");
    r.skipBlanks();
    r.expect("TABLE(NAME=");
    out.table = r.quoted();
    r.skipBlanks();
    r.expect(")");
    for (;;) {
        r.skipBlanks();
        if (r.accept("COLUMN(NAME=")) {
            // Items must come as columns, then at most one COMPUTE, then conditions. The writer
            // emits them in that order, so another order could not be written back as it was read.
            if (out.compute || !out.where.empty()) r.fail("COLUMN before COMPUTE and WHERE");
            out.columns.push_back(r.quoted());
            r.skipBlanks();
            r.expect(")");
        } else if (r.accept("COMPUTE(NAME=")) {
            if (out.compute || !out.where.empty()) r.fail("one COMPUTE before WHERE");
            out.compute = r.quoted();
            r.skipBlanks();
            r.expect(")");
        } else if (r.accept("WHERE(")) {
            // Conditions are joined by the LOGIC of the earlier one, so a second WHERE needs it
            // there. Together with the check after the loop, logic is non-empty on every condition
            // but the last.
            if (!out.where.empty() && out.where.back().logic.empty()) r.fail("LOGIC in the condition before");
            out.where.emplace_back();
            // The reference into out.where stays valid during the call, since a nested selection
            // fills the vector of its own Retrieval.
            readCondition(r, out.where.back(), depth);
        } else if (r.accept(")")) {
            break;
        } else {
            r.fail("'COLUMN(', 'COMPUTE(', 'WHERE(' or ')'");
        }
    }
    if (out.columns.empty() && !out.compute) r.fail("at least one COLUMN");
    if (!out.where.empty() && !out.where.back().logic.empty()) r.fail("a further WHERE after LOGIC");
    // A nested selection ends at its parenthesis; what follows, such as LOGIC, belongs to the
    // enclosing condition. ARG items and the end blank exist only on the outermost level.
    if (nested) return;
    for (;;) {
        size_t blanks = r.skipBlanks();
        if (r.atEnd()) {
            // Only the presence of blanks at the end is kept, and the writer puts back exactly
            // one.
            out.endBlank = blanks > 0;
            return;
        }
        r.expect("ARG(");
        Argument a;
        r.skipBlanks();
        r.expect("NAME");
        r.skipBlanks();
        r.expect("=");
        r.skipBlanks();
        a.name = r.quoted();
        r.skipBlanks();
        r.expect("TYPE");
        r.skipBlanks();
        r.expect("=");
        r.skipBlanks();
        a.type = r.bare("an argument type");
        // ARG items spell the type in lower case, while the arguments list takes String or Number;
        // check compares the two without regard to case.
        if (a.type != "string" && a.type != "number") r.fail("TYPE = string or number");
        r.skipBlanks();
        r.expect(")");
        out.args.push_back(std::move(a));
    }
}

void writeRetrieval(std::string& o, const Retrieval& r, bool nested);

void writeCondition(std::string& o, const Condition& c) {
    // The uneven runs of blanks mean nothing to the reader, which skips them. They are there so
    // that writing gives the stored layout, so keep them exactly.
    o += "WHERE(    EXP1 =" + quote(c.exp1) + "   OP =" + quote(c.op);
    if (c.nest) {
        o += " NEST = ";
        writeRetrieval(o, *c.nest, true);
        // After a nested selection LOGIC carries its own blank before the parenthesis, and without
        // LOGIC the parenthesis follows at once, unlike the EXP2 form below.
        if (!c.logic.empty()) o += "    LOGIC =" + quote(c.logic) + " ";
        o += ")";
        return;
    }
    o += "    EXP2 =" + quote(c.exp2);
    if (!c.logic.empty()) o += "    LOGIC =" + quote(c.logic);
    o += " )";
}

void writeRetrieval(std::string& o, const Retrieval& r, bool nested) {
    if (r.longForm) {
        o += "PBSELECT( VERSION(400) TABLE(NAME=" + quote(r.table) + " )";
        for (const auto& c : r.columns) o += " COLUMN(NAME=" + quote(c) + ")";
    } else {
        o += "PBSELECT(TABLE(NAME=" + quote(r.table) + ")";
        // The short form has a blank before the first column only; later columns follow without
        // one, where the long form puts a blank before each.
        for (size_t i = 0; i < r.columns.size(); ++i) o += (i == 0 ? " " : "") + std::string("COLUMN(NAME=") + quote(r.columns[i]) + ")";
    }
    if (r.compute) o += " COMPUTE(NAME=" + quote(*r.compute) + ")";
    for (size_t i = 0; i < r.where.size(); ++i) {
        if (i > 0) o += ' ';
        writeCondition(o, r.where[i]);
    }
    // The blank before the closing parenthesis appears only after conditions, on nested selections
    // as well.
    o += r.where.empty() ? ")" : " )";
    if (nested) return;
    for (size_t i = 0; i < r.args.size(); ++i)
        o += (i == 0 ? " " : "  ") + std::string("ARG(NAME = ") + quote(r.args[i].name) + " TYPE = " + r.args[i].type + ")";
    if (r.endBlank) o += ' ';
}

// ---- the four sections ---------------------------------------------------------------------------

// The text split into lines; each must end with CR LF.
struct Line {
    std::string_view text;
    int number;
};

bool lowerEquals(std::string_view a, std::string_view b) { return a.size() == b.size() && lower(a) == lower(b); }

// Attributes in their fixed order: type, name, dbtype, [key], nulls_allowed, then on DESTINATION
// [initial_value] and [default_value]; the closing parenthesis is left to the caller.
void readColumn(Reader& r, Column& c, bool destination) {
    r.expect("type=");
    c.type = r.bare("a column type");
    r.expect(",name=");
    c.name = r.quoted();
    r.expect(",dbtype=");
    c.dbtype = r.quoted();
    // Only key=yes is accepted; a column that is no key leaves the attribute out, which is also
    // how writeColumn puts it.
    if (r.accept(",key=")) {
        if (r.bare("yes") != "yes") r.fail("key=yes");
        c.key = true;
    }
    r.expect(",nulls_allowed=");
    std::string v = r.bare("yes or no");
    if (v != "yes" && v != "no") r.fail("nulls_allowed=yes or nulls_allowed=no");
    c.nullsAllowed = v == "yes";
    // Each attribute is optional and tried once, in this order, so an initial_value after a
    // default_value fails at the closing parenthesis. attr + 1 skips the comma for the message.
    for (const char* attr : {",initial_value=", ",default_value="}) {
        if (!r.accept(attr)) continue;
        if (!destination) r.fail(std::string("no ") + (attr + 1) + " in SOURCE");
        (attr[1] == 'i' ? c.initialValue : c.defaultValue) = r.quoted();
    }
    // A text's initial value fills its column's buffer: it must fit the column ("spaces" is one blank).
    if (c.initialValue && *c.initialValue != "spaces") {
        // For varchar(10), atoi starts after the parenthesis and stops at the closing one, giving
        // 10, so an 11-character value is refused. A type without parentheses gives -1 and is not
        // checked, nor are types other than char and varchar.
        const std::string t = lower(c.dbtype);
        size_t open = t.find('(');
        bool text = t.rfind("varchar", 0) == 0 || t.rfind("char", 0) == 0;
        int width = open == std::string::npos ? -1 : std::atoi(t.c_str() + open + 1);
        if (text && width >= 0 && c.initialValue->size() > static_cast<size_t>(width))
            r.fail("an initial_value of at most " + std::to_string(width) + " characters for " + c.name + " (" +
                   c.dbtype + ")");
    }
    r.expect(")");
}

// Reads one definition in one pass and is used once. The lines are views into the caller's text,
// which must outlive the reader.
class DefinitionReader {
public:
    DefinitionReader(std::string_view name, std::string_view text) : name_(name), text_(text) {}

    bool read(Definition& d, std::string& error) {
        try {
            // Splitting comes first, so a bad line ending or character anywhere is reported before
            // any fault in a section.
            split();
            d = Definition{};
            d.name = name_;
            readPipeline(d);
            readColumns("SOURCE(name=", d.sourceTable, d.source, false);
            readRetrieve(d);
            readColumns("DESTINATION(name=", d.destinationTable, d.destination, true);
            if (cur_ < lines_.size()) fail(lines_[cur_].number, "the end of the definition after DESTINATION");
            // Runs last because it compares sections with each other, and needs all of them read.
            check(d);
            return true;
        } catch (const LineError& e) {
            error = name_ + ", line " + std::to_string(e.line) + ": expected " + e.what;
            return false;
        }
    }

private:
    struct LineError {
        int line;
        std::string what;
    };
    [[noreturn]] void fail(int line, std::string what) { throw LineError{line, std::move(what)}; }

    void split() {
        int n = 1;
        size_t b = 0;
        for (size_t i = 0; i < text_.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(text_[i]);
            if (c == '\r') {
                if (i + 1 >= text_.size() || text_[i + 1] != '\n') fail(n, "LF after CR");
                lines_.push_back({text_.substr(b, i - b), n++});
                // Steps over the LF, so the next line starts after it: in "ab", CR, LF, "cd" the
                // CR is at 2, i becomes 3 and b becomes 4.
                b = ++i + 1;
            } else if (c == '\n') {
                fail(n, "CR LF at the end of the line");
            } else if (c < 0x20 || c > 0x7e) {
                fail(n, "printable ASCII text (character " + std::to_string(i - b + 1) + ")");
            }
        }
        // Text left after the last CR LF is a line without its ending. An empty text passes here
        // and fails at the first call of next.
        if (b < text_.size()) fail(n, "CR LF at the end of the line");
    }

    const Line& next(const char* what) {
        if (cur_ >= lines_.size()) fail(lines_.empty() ? 1 : lines_.back().number + 1, what);
        return lines_[cur_++];
    }

    // Runs f on a line, turning a reader failure into one naming the line and the character.
    template <class F> void onLine(const Line& l, F f) {
        Reader r(l.text);
        try {
            f(r);
            // The callback must use up the whole line, so stray text after a section's closing
            // parenthesis is an error.
            if (!r.atEnd()) r.fail("the end of the line");
        } catch (const ParseError& e) {
            // The cursor counts from 0 and messages from 1. The LineError thrown here passes on to
            // read, which turns it into the error text.
            fail(l.number, e.what + " at character " + std::to_string(r.pos() + 1));
        }
    }

    void readPipeline(Definition& d) {
        onLine(next("'PIPELINE('"), [&](Reader& r) {
            r.expect("PIPELINE(source_connect=");
            d.sourceConnect = r.bare("a connection profile name");
            r.expect(",destination_connect=");
            d.destinationConnect = r.bare("a connection profile name");
            r.expect(",type=");
            d.type = r.bare("a write mode");
            r.expect(",commit=");
            d.commit = number(r);
            r.expect(",errors=");
            d.errors = number(r);
            r.expect(",keyname=");
            d.keyname = r.quoted();
            r.expect(")");
        });
    }

    static int number(Reader& r) {
        std::string v = r.bare("a number");
        // Nine digits at most keep the value within a 32-bit int, so atoi cannot overflow. The
        // digit test is needed because bare also takes letters, '_' and '.'.
        if (v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) r.fail("a number");
        return std::atoi(v.c_str());
    }

    void readColumns(const char* head, std::string& table, std::vector<Column>& cols, bool destination) {
        bool more = true;
        onLine(next(head), [&](Reader& r) {
            r.expect(head);
            table = r.quoted();
            r.expect(",COLUMN(");
            cols.emplace_back();
            readColumn(r, cols.back(), destination);
            // readColumn has taken the column's own parenthesis; a second one closes the section.
            // Without it the list goes on, one column per line, each starting with a blank.
            more = !r.accept(")");
        });
        while (more) {
            onLine(next("' COLUMN('"), [&](Reader& r) {
                r.expect(" COLUMN(");
                cols.emplace_back();
                readColumn(r, cols.back(), destination);
                more = !r.accept(")");
            });
        }
    }

    void readRetrieve(Definition& d) {
        const Line& l = next("'RETRIEVE('");
        std::string statement;
        size_t valueAt = 0;
        onLine(l, [&](Reader& r) {
            r.expect("RETRIEVE(statement=");
            // Character number of the opening quote, counted from 1: the prefix is 19 characters
            // long, so this is 20 on every line that gets this far.
            valueAt = r.pos() + 1;
            statement = r.quoted();
            if (r.accept(",arguments(")) {
                for (bool first = true;; first = false) {
                    // Not tried on the first round, so an empty arguments() is refused;
                    // writeDefinition leaves the list out when it has no entries.
                    if (!first && r.accept(")")) break;
                    if (!first) r.expect(",");
                    r.expect("(");
                    Argument a;
                    a.name = r.bare("an argument name");
                    r.expect(",");
                    a.type = r.bare("an argument type");
                    if (a.type != "String" && a.type != "Number") r.fail("String or Number");
                    r.expect(")");
                    d.arguments.push_back(std::move(a));
                }
            }
            r.expect(")");
        });
        Reader rr(statement);
        try {
            readRetrieval(rr, d.retrieval, false, 0);
        } catch (const ParseError& e) {
            // The position counts characters after the escapes are undone, so it falls behind the
            // position in the line by one for each tilde escape before it. That is why the start
            // is given too.
            fail(l.number, e.what + " in the retrieval at its character " + std::to_string(rr.pos() + 1) +
                               " (the statement begins at character " + std::to_string(valueAt) + ")");
        }
        retrieveLine_ = l.number;
    }

    void check(const Definition& d) {
        int last = lines_.back().number;
        if (d.source.size() != d.destination.size())
            fail(last, "as many DESTINATION columns as SOURCE columns (" + std::to_string(d.source.size()) + "), found " +
                           std::to_string(d.destination.size()));
        const Retrieval& r = d.retrieval;
        // COMPUTE yields one more result column: three columns and a COMPUTE need four SOURCE
        // columns.
        size_t selected = r.columns.size() + (r.compute ? 1 : 0);
        if (selected != d.source.size())
            fail(retrieveLine_, "one retrieval column per SOURCE column (" + std::to_string(d.source.size()) +
                                    "), found " + std::to_string(selected));
        bool same = r.args.size() == d.arguments.size();
        // Names must match exactly and in order, types apart from case. The loop stops at the
        // first difference.
        for (size_t i = 0; same && i < r.args.size(); ++i)
            same = r.args[i].name == d.arguments[i].name && lowerEquals(r.args[i].type, d.arguments[i].type);
        if (!same) fail(retrieveLine_, "the ARG items to name the arguments list, in the same order");
    }

    std::string name_;
    std::string_view text_;
    std::vector<Line> lines_;
    // Index of the next unread line; next advances it, and read requires it to have reached the
    // end after DESTINATION.
    size_t cur_ = 0;
    int retrieveLine_ = 0;
};

void writeColumn(std::string& o, const Column& c) {
    o += "COLUMN(type=" + c.type + ",name=" + quote(c.name) + ",dbtype=" + quote(c.dbtype);
    if (c.key) o += ",key=yes";
    o += std::string(",nulls_allowed=") + (c.nullsAllowed ? "yes" : "no");
    if (c.initialValue) o += ",initial_value=" + quote(*c.initialValue);
    if (c.defaultValue) o += ",default_value=" + quote(*c.defaultValue);
    o += ")";
}

void writeColumns(std::string& o, const char* head, const std::string& table, const std::vector<Column>& cols) {
    o += head + quote(table) + ",";
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i > 0) o += " ";
        writeColumn(o, cols[i]);
        // The last column's line also carries the parenthesis that closes the section, which is
        // what ends the loop in readColumns.
        o += i + 1 == cols.size() ? ")\r\n" : "\r\n";
    }
    if (cols.empty()) o += ")\r\n";
}

} // namespace

bool parseDefinition(std::string_view name, std::string_view text, Definition& out, std::string& error) {
    // Parsed into a local, so out keeps its old contents when the text is refused.
    Definition d;
    if (!DefinitionReader(name, text).read(d, error)) return false;
    out = std::move(d);
    error.clear();
    return true;
}

std::string writeDefinition(const Definition& d) {
    std::string o;
    o += "PIPELINE(source_connect=" + d.sourceConnect + ",destination_connect=" + d.destinationConnect +
         ",type=" + d.type + ",commit=" + std::to_string(d.commit) + ",errors=" + std::to_string(d.errors) +
         ",keyname=" + quote(d.keyname) + ")\r\n";
    writeColumns(o, "SOURCE(name=", d.sourceTable, d.source);
    std::string statement;
    writeRetrieval(statement, d.retrieval, false);
    // Quotes the finished statement a second time: a table t, written "t" inside it, becomes ~"t~"
    // here, and a quote inside an expression, already ~", becomes ~~~".
    o += "RETRIEVE(statement=" + quote(statement);
    if (!d.arguments.empty()) {
        o += ",arguments(";
        for (size_t i = 0; i < d.arguments.size(); ++i)
            o += (i ? ",(" : "(") + d.arguments[i].name + "," + d.arguments[i].type + ")";
        o += ")";
    }
    o += ")\r\n";
    writeColumns(o, "DESTINATION(name=", d.destinationTable, d.destination);
    return o;
}

} // namespace rt::pipe
