/*
 * Builds a Markdown page that compares what each transfer's definitions write with the columns of
 * the tables they write to. The transfers are listed in order, and each definition they start is
 * looked up in the library list, parsed and set against its table's layout to give one line. The
 * names of the definitions started and of the tables written are gathered on the way, and the two
 * closing lists are what remains of the layouts and of the pipeline library. It works on
 * definition and layout texts alone and copies no data. Names are matched in lower case
 * throughout.
 */
#include "carried.h"

#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/builtins.h"
#include "runtime/pipeline/definition.h"
#include "schema/layout.h"
#include "transfers/stages/school_tables.h"
#include "transfers/tabled/directions.h"

namespace carried {

// The layouts of the tables: the 64 exported ones, the release 1.2 school tables, the village tables.
std::vector<std::pair<std::string_view, std::string_view>> layoutTexts();

namespace {

// A definition a transfer starts, with the words the transfer shows for it.
struct Start {
    std::string name;
    std::string caption;
};

// The order of starts is the order of the rows on the page.
struct Transfer {
    std::string title;
    std::vector<Start> starts;
};

// Gives four transfers: export and import in the 2010 format, then export and import of release
// 1.2. The first two come from the direction tables, the others from the one list of school
// tables, where only the suffix of the definition's name tells the directions apart.
std::vector<Transfer> transfers() {
    std::vector<Transfer> out;
    for (const tabled::Direction* d : {&tabled::exportDirection(), &tabled::importDirection()}) {
        Transfer t{d->isExport ? "Export School data, 2010 format: the state's server to the intermediate database"
                               : "Import School data, 2010 format: the intermediate database to the state's server",
                   {}};
        for (const tabled::Entry& e : d->entries) t.starts.push_back({std::string(e.name), std::string(e.caption)});
        // Groups follow the plain entries. A label such as "Name : " loses its trailing blanks and
        // colons, giving "Name, when ticked".
        for (const tabled::Group& g : d->groups) {
            std::string label(g.label);
            while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.pop_back();
            t.starts.push_back({std::string(g.definition), label + ", when ticked"});
        }
        out.push_back(std::move(t));
    }
    for (bool isExport : {true, false}) {
        Transfer t{isExport ? "Export School data, release 1.2: the state's server to the intermediate database"
                            : "Import School data, release 1.2: the intermediate database to the state's server",
                   {}};
        for (const stages::SchoolTable& s : stages::kSchoolTables)
            t.starts.push_back({stages::schoolPipeline(s, isExport ? "_todb_m" : "_fromdb_m"), std::string(s.table)});
        out.push_back(std::move(t));
    }
    return out;
}

// The layouts by table name. The names are kept as the layout spells them while lookups use lower
// case, so a layout has to spell its names in lower case to be found.
std::map<std::string, schema::TableLayout> layouts() {
    std::map<std::string, schema::TableLayout> out;
    for (const auto& [name, text] : layoutTexts()) {
        std::vector<schema::TableLayout> tables;
        std::string error;
        schema::parseLayout(text, tables, error);
        // emplace keeps the first layout of a name, so the order of the texts decides between
        // duplicates. The key is copied before the layout is moved from, as a pair builds its
        // first member first.
        for (schema::TableLayout& t : tables) out.emplace(t.name, std::move(t));
    }
    return out;
}

std::string code(std::string_view s) { return "`" + std::string(s) + "`"; }

// An empty list gives an empty text, so callers that need a word such as "None." test for it
// themselves.
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + code(n);
    return out;
}

// How a computed column is read: "Nvl( SchStatus, 0 ) SchStatus" is `schstatus` read as
// `Nvl( SchStatus, 0 )`, a null arriving as 0.
std::string computed(const std::string& compute) {
    // The last blank parts the expression from the column's name, since the expression may hold
    // blanks itself. Without any blank, rfind gives npos and both parts become the whole text.
    size_t blank = compute.rfind(' ');
    std::string expression = compute.substr(0, blank), column = rt::lower(compute.substr(blank + 1));
    std::string text = code(column) + " is read as " + code(expression);
    // A prefix test that ignores case. For "Nvl( SchStatus, 0 )" the text between the last comma
    // and the last bracket is " 0 ", trimmed to 0.
    if (rt::lower(expression).rfind("nvl(", 0) == 0) {
        size_t comma = expression.rfind(','), close = expression.rfind(')');
        std::string instead = expression.substr(comma + 1, close - comma - 1);
        while (!instead.empty() && instead.front() == ' ') instead.erase(0, 1);
        while (!instead.empty() && instead.back() == ' ') instead.pop_back();
        text += ": an empty value arrives as " + instead;
    }
    return text;
}

// One line of a transfer's table, and the destination table it writes ("" when it has no definition).
std::string row(const Start& s, const rt::LibraryList& list, const std::map<std::string, schema::TableLayout>& tables,
                std::string& destination) {
    // Cleared first, so that the early returns below leave it empty and the caller does not count
    // a table as written.
    destination.clear();
    const std::string head = "| " + code(s.name) + " | " + s.caption + " | ";
    const std::string* text = list.findDefinition(s.name);
    rt::pipe::Definition d;
    std::string error;
    // Both failure lines still fill the five cells of the table's header: a dash for the table,
    // the reason under "carried" and an empty last cell.
    if (!text) return head + "- | no definition: the table fails, nothing is copied | |\n";
    if (!rt::pipe::parseDefinition(s.name, *text, d, error)) return head + "- | " + error + " | |\n";
    destination = rt::lower(d.destinationTable);
    std::set<std::string> written;
    // Lower case makes these names comparable with the layout's; the set counts a column named
    // twice once.
    for (const rt::pipe::Column& c : d.destination) written.insert(rt::lower(c.name));
    std::string carried, left, notes;
    auto t = tables.find(destination);
    if (t == tables.end()) {
        carried = std::to_string(written.size()) + " (the table's layout is not known here)";
    } else {
        std::vector<std::string> leftOut;
        for (const schema::ColumnLayout& c : t->second.columns)
            if (!written.count(c.name)) leftOut.push_back(c.name);
        // A definition that writes 10 of a table's 12 columns shows "10 of 12" and names the other
        // two in the last cell; with none left out it shows "all 12".
        carried = leftOut.empty() ? "all " + std::to_string(written.size())
                                  : std::to_string(written.size()) + " of " + std::to_string(t->second.columns.size());
        left = listed(leftOut);
    }
    if (d.retrieval.compute) notes = computed(*d.retrieval.compute);
    // The note on a computed column shares the last cell with the columns left out, after a
    // semicolon when there are any.
    if (!notes.empty()) left += (left.empty() ? "" : "; ") + notes;
    return head + code(destination) + " | " + carried + " | " + left + " |\n";
}

} // namespace

std::string page(const rt::LibraryList& list) {
    const std::map<std::string, schema::TableLayout> tables = layouts();
    std::string out =
        "# What the transfers carry\n\n"
        "Made by `t4rx-carried` from the definitions the transfers start, as the program holds them, and from the\n"
        "tables' layouts (`cmake --build build --target t4rx-regen-carried` writes it anew; a test keeps it equal\n"
        "to them). Each row is one table a transfer copies, in the transfer's order: the definition it starts, the\n"
        "caption the console shows, the table it writes, how many of that table's columns the definition carries,\n"
        "and the columns it does not.\n\n"
        "A value of a column the definition carries arrives as the source holds it, or its row is refused with\n"
        "the reason. A column it does not carry is not written: a row the transfer adds has it empty (null, or\n"
        "the column's default), a row it writes over keeps it as it was. A column read as an expression arrives\n"
        "as the expression gives it. The village transfers, which the menu hides, are not listed.\n";
    // Both sets are filled while the rows are made, so the two closing lists must come after this
    // loop.
    std::set<std::string> started, written;
    for (const Transfer& t : transfers()) {
        out += "\n## " + t.title + "\n\n| definition | caption | table | carried | not carried |\n|---|---|---|---|---|\n";
        for (const Start& s : t.starts) {
            std::string destination;
            out += row(s, list, tables, destination);
            started.insert(rt::lower(s.name));
            if (!destination.empty()) written.insert(destination);
        }
    }
    std::vector<std::string> none;
    // The map runs in name order, which keeps this list stable. Only tables whose names begin with
    // korel_ are named. A table whose only definitions are absent or do not parse counts as not
    // carried.
    for (const auto& [name, layout] : tables)
        if (!written.count(name) && name.rfind("korel_", 0) == 0) none.push_back(name);
    out += "\n## Tables no transfer carries\n\n" + (none.empty() ? std::string("None.") : listed(none)) +
           ": neither exported nor imported by the transfers above.\n";
    std::vector<std::string> unstarted;
    // Only the pipeline library is searched, so definitions of other libraries on the list are not
    // reported here. Its names are compared as they stand with the lower-case names in started.
    for (const auto& lib : list.libraries())
        if (lib->name() == "t4rxpp2k")
            for (const auto& [name, text] : lib->definitions())
                if (!started.count(name)) unstarted.push_back(name);
    out += "\n## Definitions no transfer starts\n\nThe pipeline library holds them; none of the transfers above "
           "starts them: " + (unstarted.empty() ? std::string("none") : listed(unstarted)) + ".\n";
    return out;
}

} // namespace carried
