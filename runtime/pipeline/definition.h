#pragma once
// A stored pipeline definition: how one table is copied from a source database into a destination
// database. Read from and written to its text format (four sections PIPELINE, SOURCE, RETRIEVE,
// DESTINATION, CR LF lines, tilde escapes). Pure data and functions, any thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::pipe {

struct Column {
    std::string type;   // SOURCE: char, decimal, datetime, double; DESTINATION: varchar, decimal, datetime
    std::string name;   // as stored (SOURCE upper case, DESTINATION lower case)
    std::string dbtype; // CHAR(n), NUMBER(p,s), DATE, FLOAT / varchar(n), char(n), numeric(p,s), timestamp
    bool key = false;
    bool nullsAllowed = true;
    std::optional<std::string> initialValue; // "spaces" or "0"
    std::optional<std::string> defaultValue; // "0", "1", "2", "4"
};

struct Argument {
    std::string name; // TYear, TDistCd, TCasteId
    std::string type; // "String" or "Number" (the arguments list); ARG items write it in lower case
};

struct Retrieval;

// One WHERE item of a retrieval, both quoting levels undone (expressions as the source database reads
// them, e.g. "KOREL_BLOCK"."INITYEAR").
struct Condition {
    std::string exp1, op, exp2;         // exp2 empty when nest is set
    std::shared_ptr<Retrieval> nest;    // nested selection (OP "in")
    std::string logic;                  // "and" on every condition but the last; empty on the last
};

// The parsed retrieval (PBSELECT ...).
struct Retrieval {
    bool longForm = true;                 // VERSION(400) present
    std::string table;                    // lower-case table name
    std::vector<std::string> columns;     // "table.column", lower case, in SOURCE order
    std::optional<std::string> compute;   // "Nvl( SchStatus, 0 ) SchStatus": expression and alias
    std::vector<Condition> where;
    std::vector<Argument> args;           // the ARG items (type in lower case)
    bool endBlank = false;                // one blank after the last item
};

struct Definition {
    std::string name; // the name it is stored under

    // PIPELINE
    std::string sourceConnect;      // Oracle86, Oracle92, Oracle10
    std::string destinationConnect; // T4rxport
    std::string type = "update";
    int commit = 100;
    int errors = 100;
    std::string keyname;

    std::string sourceTable;
    std::vector<Column> source;

    Retrieval retrieval;
    std::vector<Argument> arguments; // the RETRIEVE arguments list, in declared order

    std::string destinationTable;
    std::vector<Column> destination;
};

// Reads a definition's text. On failure returns false and sets error to a message naming the
// definition, the line and what was expected ("p_x, line 3: expected 'COLUMN('"); never throws.
bool parseDefinition(std::string_view name, std::string_view text, Definition& out, std::string& error);

// Writes the text format (CR LF after every line). parse(write(d)) == d, and writing what was read
// gives the same text for every definition the library holds.
std::string writeDefinition(const Definition& d);

// The retrieval as one SELECT in the source database's dialect as written (quoted upper-case
// identifiers, Nvl, SUBSTR, :TYear/:TDistCd/:TCasteId host variables). The runtime's dialect layer
// rewrites it for the actual target.
std::string selectSql(const Retrieval& r);

} // namespace rt::pipe
