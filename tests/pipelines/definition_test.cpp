// The definition text format: reading and writing give the stored bytes back; malformed texts are
// refused with the definition, the line and what was expected.
#include <gtest/gtest.h>

#include <string>

#include "runtime/pipeline/definition.h"

using rt::pipe::Definition;
using rt::pipe::parseDefinition;
using rt::pipe::writeDefinition;

namespace {

const char* const kSchcat =
    "PIPELINE(source_connect=Oracle86,destination_connect=T4rxport,type=update,commit=100,errors=100,keyname=\"korel_schcat\")\r\n"
    "SOURCE(name=\"KOREL_SCHCAT\",COLUMN(type=decimal,name=\"SCHCAT_ID\",dbtype=\"NUMBER(2,0)\",key=yes,nulls_allowed=no)\r\n"
    " COLUMN(type=char,name=\"SCHCAT_DESC\",dbtype=\"CHAR(75)\",nulls_allowed=no)\r\n"
    " COLUMN(type=decimal,name=\"SCHCAT_PARENT\",dbtype=\"NUMBER(2,0)\",nulls_allowed=no)\r\n"
    " COLUMN(type=decimal,name=\"PREDEFINED\",dbtype=\"NUMBER(1,0)\",nulls_allowed=yes))\r\n"
    "RETRIEVE(statement=\"PBSELECT(TABLE(NAME=~\"korel_schcat~\") COLUMN(NAME=~\"korel_schcat.schcat_id~\")COLUMN(NAME=~\"korel_schcat.schcat_desc~\")COLUMN(NAME=~\"korel_schcat.schcat_parent~\")COLUMN(NAME=~\"korel_schcat.predefined~\"))\")\r\n"
    "DESTINATION(name=\"korel_schcat\",COLUMN(type=decimal,name=\"schcat_id\",dbtype=\"numeric(2,0)\",key=yes,nulls_allowed=no,initial_value=\"0\")\r\n"
    " COLUMN(type=varchar,name=\"schcat_desc\",dbtype=\"varchar(75)\",nulls_allowed=no,initial_value=\"spaces\")\r\n"
    " COLUMN(type=decimal,name=\"schcat_parent\",dbtype=\"numeric(2,0)\",nulls_allowed=no,initial_value=\"0\")\r\n"
    " COLUMN(type=decimal,name=\"predefined\",dbtype=\"numeric(1,0)\",nulls_allowed=yes))\r\n";

// The long form, with VERSION(400), conditions and arguments. Two quoting levels are at work: ~"
// is a quote of the statement's own items, while ~~~" is a quote inside such an item. Undoing one
// level turns ~~~" into ~", and undoing the next leaves a plain quote. The last WHERE has no LOGIC
// because no condition follows it.
const char* const kCwsnRetrieve =
    "RETRIEVE(statement=\"PBSELECT( VERSION(400) TABLE(NAME=~\"korel_cwsnfacility~\" ) COLUMN(NAME=~\"korel_cwsnfacility.schcd~\") COLUMN(NAME=~\"korel_cwsnfacility.ac_year~\") COLUMN(NAME=~\"korel_cwsnfacility.itemid~\") COLUMN(NAME=~\"korel_cwsnfacility.tot_b~\") COLUMN(NAME=~\"korel_cwsnfacility.tot_g~\")WHERE(    EXP1 =~\"~~~\"KOREL_CWSNFACILITY~~~\".~~~\"AC_YEAR~~~\"~\"   OP =~\"=~\"    EXP2 =~\":TYear~\"    LOGIC =~\"and~\" ) WHERE(    EXP1 =~\"SUBSTR(~~~\"KOREL_CWSNFACILITY~~~\".~~~\"SCHCD~~~\",1,4)~\"   OP =~\"like~\"    EXP2 =~\"Nvl( :TDistCd, '%' )~\" ) ) ARG(NAME = ~\"TYear~\" TYPE = string)  ARG(NAME = ~\"TDistCd~\" TYPE = string) \",arguments((TYear,String),(TDistCd,String)))\r\n";

// The third condition has a NEST selection where the others have EXP2. The nested PBSELECT uses
// the same escaping as the outer one, not a further level, and has no ARG items of its own
// although it refers to :TYear.
const char* const kSuppVarEntryRetrieve =
    "RETRIEVE(statement=\"PBSELECT( VERSION(400) TABLE(NAME=~\"korel_suppvarentry~\" ) COLUMN(NAME=~\"korel_suppvarentry.schcd~\") COLUMN(NAME=~\"korel_suppvarentry.ac_year~\") COLUMN(NAME=~\"korel_suppvarentry.varid~\") COLUMN(NAME=~\"korel_suppvarentry.varvalue~\")WHERE(    EXP1 =~\"~~~\"KOREL_SUPPVARENTRY~~~\".~~~\"AC_YEAR~~~\"~\"   OP =~\"=~\"    EXP2 =~\":TYear~\"    LOGIC =~\"and~\" ) WHERE(    EXP1 =~\"SUBSTR(~~~\"KOREL_SUPPVARENTRY~~~\".~~~\"SCHCD~~~\",1,4)~\"   OP =~\"like~\"    EXP2 =~\"Nvl( :TDistCd, '%' )~\"    LOGIC =~\"and~\" ) WHERE(    EXP1 =~\"~~~\"KOREL_SUPPVARENTRY~~~\".~~~\"VARID~~~\"~\"   OP =~\"in~\" NEST = PBSELECT( VERSION(400) TABLE(NAME=~\"korel_suppvar~\" ) COLUMN(NAME=~\"korel_suppvar.varid~\")WHERE(    EXP1 =~\"~~~\"KOREL_SUPPVAR~~~\".~~~\"AC_YEAR~~~\"~\"   OP =~\"=~\"    EXP2 =~\":TYear~\"    LOGIC =~\"and~\" ) WHERE(    EXP1 =~\"Nvl( ~~~\"KOREL_SUPPVAR~~~\".~~~\"VISIBLE_YN~~~\", 2 )~\"   OP =~\"=~\"    EXP2 =~\"1~\" ) )) ) ARG(NAME = ~\"TYear~\" TYPE = string)  ARG(NAME = ~\"TDistCd~\" TYPE = string) \",arguments((TYear,String),(TDistCd,String)))\r\n";

// A whole definition around a RETRIEVE line: n plain columns on both sides.
std::string around(const std::string& retrieveLine, int n) {
    std::string t = "PIPELINE(source_connect=Oracle10,destination_connect=T4rxport,type=update,commit=100,errors=100,"
                    "keyname=\"korel_x\")\r\n";
    // Side 0 writes SOURCE and side 1 DESTINATION. The retrieval is added at the start of side 1
    // because the format puts it between the two.
    for (int side = 0; side < 2; ++side) {
        if (side == 1) t += retrieveLine;
        t += side == 0 ? "SOURCE(name=\"KOREL_X\"," : "DESTINATION(name=\"korel_x\",";
        for (int i = 0; i < n; ++i) {
            // The first column stands on the section's own line; each later one starts a new line
            // with exactly one blank, and the parser refuses two.
            if (i > 0) t += " ";
            t += side == 0 ? "COLUMN(type=char,name=\"C" + std::to_string(i) + "\",dbtype=\"CHAR(11)\",key=yes,nulls_allowed=no)"
                           : "COLUMN(type=varchar,name=\"c" + std::to_string(i) +
                                 "\",dbtype=\"varchar(11)\",key=yes,nulls_allowed=no,initial_value=\"spaces\")";
            // The column text already closes its own bracket, so the extra one after the last
            // column closes the section.
            t += i + 1 == n ? ")\r\n" : "\r\n";
        }
    }
    return t;
}

// The check is an EXPECT because an ASSERT can't stand in a function that returns a value. After a
// failed parse the test therefore goes on with whatever the parser left in d, which is why callers
// assert sizes before they index.
Definition read(const std::string& text, const char* name = "p_test") {
    Definition d;
    std::string error;
    EXPECT_TRUE(parseDefinition(name, text, d, error)) << error;
    return d;
}

// The mirror of read: returns the parser's message for a text that must not be accepted. If the
// text is accepted after all, the failure prints it and the caller's checks run on whatever error
// holds.
std::string refusal(const std::string& text, const char* name = "p_test") {
    Definition d;
    std::string error;
    EXPECT_FALSE(parseDefinition(name, text, d, error)) << "accepted:\n" << text;
    return error;
}

// Changes the first match only, so the search text must be long enough to hit the intended place.
// A text that isn't found is a failure, otherwise an edit that did nothing could let a test pass
// on the unchanged input. The ASSERT leaves only this function; the calling test goes on.
void replaceOnce(std::string& s, const std::string& from, const std::string& to) {
    size_t i = s.find(from);
    ASSERT_NE(i, std::string::npos) << from;
    s.replace(i, from.size(), to);
}

} // namespace

TEST(DefinitionFormat, ShortFormLookupReadsAndWritesBackTheSameBytes) {
    Definition d = read(kSchcat, "p_zup_schcat_data_todb_m_2k6");
    // The name is the one handed to the parser; the text itself holds only the keyname, which
    // differs from it.
    EXPECT_EQ(d.name, "p_zup_schcat_data_todb_m_2k6");
    EXPECT_EQ(d.sourceConnect, "Oracle86");
    EXPECT_EQ(d.destinationConnect, "T4rxport");
    EXPECT_EQ(d.type, "update");
    EXPECT_EQ(d.commit, 100);
    EXPECT_EQ(d.errors, 100);
    EXPECT_EQ(d.keyname, "korel_schcat");
    EXPECT_EQ(d.sourceTable, "KOREL_SCHCAT");
    EXPECT_EQ(d.destinationTable, "korel_schcat");
    // Four columns on each side are asserted, not just expected, because the lines below index up
    // to [3].
    ASSERT_EQ(d.source.size(), 4u);
    ASSERT_EQ(d.destination.size(), 4u);
    EXPECT_EQ(d.source[0].type, "decimal");
    EXPECT_EQ(d.source[0].name, "SCHCAT_ID");
    EXPECT_EQ(d.source[0].dbtype, "NUMBER(2,0)");
    EXPECT_TRUE(d.source[0].key);
    EXPECT_FALSE(d.source[0].nullsAllowed);
    // A column without initial_value must read as having none. The SOURCE section never carries
    // one, and the last destination column, which takes nulls, has none either.
    EXPECT_FALSE(d.source[0].initialValue);
    EXPECT_FALSE(d.source[3].key);
    EXPECT_TRUE(d.source[3].nullsAllowed);
    EXPECT_EQ(d.destination[1].type, "varchar");
    EXPECT_EQ(d.destination[1].dbtype, "varchar(75)");
    EXPECT_EQ(d.destination[1].initialValue, "spaces");
    EXPECT_EQ(d.destination[2].initialValue, "0");
    EXPECT_FALSE(d.destination[3].initialValue);
    EXPECT_FALSE(d.retrieval.longForm);
    EXPECT_EQ(d.retrieval.table, "korel_schcat");
    // Order matters here: the retrieval columns match the SOURCE columns one for one, and the
    // names keep their table prefix.
    EXPECT_EQ(d.retrieval.columns,
              (std::vector<std::string>{"korel_schcat.schcat_id", "korel_schcat.schcat_desc", "korel_schcat.schcat_parent",
                                        "korel_schcat.predefined"}));
    EXPECT_TRUE(d.retrieval.where.empty());
    EXPECT_TRUE(d.arguments.empty());
    EXPECT_FALSE(d.retrieval.endBlank);
    // Comparing whole texts also covers what the single fields don't show, such as the CR LF line
    // ends, the attribute order and the missing blanks between the short form's COLUMN items.
    EXPECT_EQ(writeDefinition(d), kSchcat);
}

TEST(DefinitionFormat, LongFormWithConditionsAndArgumentsWritesBackTheSameBytes) {
    std::string text = around(kCwsnRetrieve, 5);
    Definition d = read(text);
    const auto& r = d.retrieval;
    EXPECT_TRUE(r.longForm);
    // The statement ends in a blank before its closing quote. That blank is kept as a flag, for
    // without it the writer could not give back both kinds of text.
    EXPECT_TRUE(r.endBlank);
    EXPECT_EQ(r.table, "korel_cwsnfacility");
    ASSERT_EQ(r.columns.size(), 5u);
    EXPECT_EQ(r.columns[4], "korel_cwsnfacility.tot_g");
    ASSERT_EQ(r.where.size(), 2u);
    // Both quoting levels are undone: the expressions read as the source database reads them.
    EXPECT_EQ(r.where[0].exp1, "\"KOREL_CWSNFACILITY\".\"AC_YEAR\"");
    EXPECT_EQ(r.where[0].op, "=");
    EXPECT_EQ(r.where[0].exp2, ":TYear");
    EXPECT_EQ(r.where[0].logic, "and");
    EXPECT_EQ(r.where[1].exp1, "SUBSTR(\"KOREL_CWSNFACILITY\".\"SCHCD\",1,4)");
    EXPECT_EQ(r.where[1].op, "like");
    EXPECT_EQ(r.where[1].exp2, "Nvl( :TDistCd, '%' )");
    // The last condition has no LOGIC item, which reads as an empty string.
    EXPECT_EQ(r.where[1].logic, "");
    ASSERT_EQ(d.arguments.size(), 2u);
    EXPECT_EQ(d.arguments[1].name, "TDistCd");
    EXPECT_EQ(d.arguments[1].type, "String");
    // The arguments are stated twice, in the arguments list and as ARG items within the statement,
    // with their types spelt String and string. Both are kept as written, so neither can be made
    // from the other when the definition is written back.
    ASSERT_EQ(r.args.size(), 2u);
    EXPECT_EQ(r.args[0].name, "TYear");
    EXPECT_EQ(r.args[0].type, "string");
    EXPECT_EQ(writeDefinition(d), text);
}

TEST(DefinitionFormat, NestedSelectionWritesBackTheSameBytes) {
    std::string text = around(kSuppVarEntryRetrieve, 4);
    Definition d = read(text);
    ASSERT_EQ(d.retrieval.where.size(), 3u);
    const auto& c = d.retrieval.where[2];
    EXPECT_EQ(c.exp1, "\"KOREL_SUPPVARENTRY\".\"VARID\"");
    EXPECT_EQ(c.op, "in");
    // A condition with a nested selection has no second expression; the nest takes its place.
    EXPECT_TRUE(c.exp2.empty());
    // Asserted because the lines below reach through c.nest.
    ASSERT_TRUE(c.nest);
    EXPECT_EQ(c.nest->table, "korel_suppvar");
    EXPECT_EQ(c.nest->columns, std::vector<std::string>{"korel_suppvar.varid"});
    ASSERT_EQ(c.nest->where.size(), 2u);
    EXPECT_EQ(c.nest->where[1].exp1, "Nvl( \"KOREL_SUPPVAR\".\"VISIBLE_YN\", 2 )");
    EXPECT_EQ(c.nest->where[1].exp2, "1");
    // The ARG items belong to the outer selection only, even though the nested conditions use
    // :TYear as well.
    EXPECT_TRUE(c.nest->args.empty());
    EXPECT_EQ(writeDefinition(d), text);
}

TEST(DefinitionFormat, BlanksBetweenRetrievalItemsCarryNoMeaning) {
    // The same selection with other blanks between its items, and without the end blank.
    std::string spaced = kCwsnRetrieve;
    // Each edit touches another spot: fewer and more blanks around VERSION, none between TABLE and
    // the first COLUMN, none before EXP1 or its equals sign, and none before the statement's
    // closing quote.
    replaceOnce(spaced, "PBSELECT( VERSION(400) TABLE", "PBSELECT(VERSION(400)   TABLE");
    replaceOnce(spaced, "~\" ) COLUMN", "~\")COLUMN");
    replaceOnce(spaced, "WHERE(    EXP1 =~\"~~~\"KOREL_CWSNFACILITY~~~\".~~~\"AC_YEAR",
                "WHERE(EXP1=~\"~~~\"KOREL_CWSNFACILITY~~~\".~~~\"AC_YEAR");
    replaceOnce(spaced, "TYPE = string) \",arguments", "TYPE = string)\",arguments");
    Definition a = read(around(kCwsnRetrieve, 5)), b = read(around(spaced, 5));
    // The blank before the closing quote is the one difference the definition remembers. It is
    // checked and then set by hand, so that the two written texts can be equal only if all the
    // other blanks were dropped on reading.
    EXPECT_FALSE(b.retrieval.endBlank);
    b.retrieval.endBlank = true;
    EXPECT_EQ(writeDefinition(b), writeDefinition(a));
}

TEST(DefinitionFormat, ShortAndLongFormsReadAsTheSameSelection) {
    std::string longForm = kSchcat;
    // The short text is turned into the long form step by step: VERSION(400) and the blanks around
    // TABLE here, a blank before each later COLUMN in the loop, and last the blank before the
    // closing quote.
    replaceOnce(longForm, "PBSELECT(TABLE(NAME=~\"korel_schcat~\") COLUMN(", "PBSELECT( VERSION(400) TABLE(NAME=~\"korel_schcat~\" ) COLUMN(");
    // Naming the column in the search text makes each pass hit its own item. Without the name,
    // replaceOnce would look for the same text each time.
    for (const char* col : {"schcat_desc", "schcat_parent", "predefined"})
        replaceOnce(longForm, std::string(")COLUMN(NAME=~\"korel_schcat.") + col, std::string(") COLUMN(NAME=~\"korel_schcat.") + col);
    replaceOnce(longForm, "predefined~\"))\")", "predefined~\")) \")");
    // Everything but the form flag and the end blank must agree between the two, so code that uses
    // a selection needn't ask which form it was read from.
    Definition s = read(kSchcat), l = read(longForm);
    EXPECT_FALSE(s.retrieval.longForm);
    EXPECT_TRUE(l.retrieval.longForm);
    EXPECT_TRUE(l.retrieval.endBlank);
    EXPECT_EQ(l.retrieval.table, s.retrieval.table);
    EXPECT_EQ(l.retrieval.columns, s.retrieval.columns);
    EXPECT_TRUE(l.retrieval.where.empty());
    EXPECT_TRUE(l.retrieval.args.empty());
    // The writer must keep to the form that was read. Writing the long form back as the short one
    // would keep the meaning but change the bytes.
    EXPECT_EQ(writeDefinition(l), longForm);
}

TEST(DefinitionFormat, TildeEscapesAtBothLevelsAndComputedColumnRoundTrip) {
    Definition d = read(around(kCwsnRetrieve, 5));
    // A value holding a quote and a tilde, and a computed column in place of the last column.
    d.retrieval.where[1].exp2 = "Nvl( :TDistCd, 'a\"b~c' )";
    // One column goes and one computed column comes, so the retrieval still yields five items for
    // the five SOURCE columns. Without the pop_back the text would be refused on reading for
    // having six.
    d.retrieval.columns.pop_back();
    d.retrieval.compute = "Nvl( SchStatus, 0 ) SchStatus";
    // The table name stands outside the statement, so its quotes go through one level of escaping
    // only.
    d.sourceTable = "KOREL_\"Q\"";
    std::string text = writeDefinition(d);
    // Worked through for a"b~c: the inner level gives a~"b~~c, and the outer level doubles each
    // tilde and escapes the quote again, giving a~~~"b~~~~c. A quote thus ends up with three
    // tildes before it, and a tilde becomes four.
    EXPECT_NE(text.find("'a~~~\"b~~~~c'"), std::string::npos) << text;
    EXPECT_NE(text.find("SOURCE(name=\"KOREL_~\"Q~\"\""), std::string::npos) << text;
    // The computed column follows the last plain one after a blank, and WHERE follows it directly,
    // as it does after a plain column.
    EXPECT_NE(text.find("~\") COMPUTE(NAME=~\"Nvl( SchStatus, 0 ) SchStatus~\")WHERE("), std::string::npos) << text;
    Definition back = read(text);
    EXPECT_EQ(back.retrieval.where[1].exp2, "Nvl( :TDistCd, 'a\"b~c' )");
    EXPECT_EQ(back.retrieval.compute, "Nvl( SchStatus, 0 ) SchStatus");
    EXPECT_EQ(back.sourceTable, "KOREL_\"Q\"");
    // Writing a second time must change nothing; an escape undone or added once too often would
    // show here.
    EXPECT_EQ(writeDefinition(back), text);
}

TEST(DefinitionFormat, MalformedTextsAreRefusedWithNameLineAndWhatWasExpected) {
    const std::string good = kSchcat;
    // One edit of the good text and a part of the message it must cause. The label goes into the
    // failure output, since the edits alone are hard to tell apart.
    struct Case {
        const char* what;
        std::string from, to;
        const char* message; // part of the expected message
    };
    const Case cases[] = {
        {"LF line ends", "\r\n", "\n", "line 1: expected CR LF"},
        {"section misspelt", "SOURCE(name=", "SOURCES(name=", "line 2: expected 'SOURCE(name='"},
        {"attribute order", "type=update,commit=100", "commit=100,type=update", "line 1: expected ',type='"},
        {"column attribute order", "name=\"SCHCAT_ID\",dbtype=\"NUMBER(2,0)\"", "dbtype=\"NUMBER(2,0)\",name=\"SCHCAT_ID\"",
         "line 2: expected ',name='"},
        {"nulls_allowed value", "nulls_allowed=no)\r\n COLUMN(type=char", "nulls_allowed=maybe)\r\n COLUMN(type=char",
         "line 2: expected nulls_allowed=yes or nulls_allowed=no"},
        {"two blanks before a column", "\r\n COLUMN(type=char", "\r\n  COLUMN(type=char", "line 3: expected ' COLUMN('"},
        {"initial value in SOURCE", "key=yes,nulls_allowed=no)\r\n COLUMN(type=char",
         "key=yes,nulls_allowed=no,initial_value=\"0\")\r\n COLUMN(type=char", "line 2: expected no initial_value= in SOURCE"},
        {"unclosed quote", "keyname=\"korel_schcat\")", "keyname=\"korel_schcat)", "line 1: expected the closing quote"},
        {"retrieval item", "COLUMN(NAME=~\"korel_schcat.schcat_desc~\")", "COLUMNS(NAME=~\"korel_schcat.schcat_desc~\")",
         "line 6: expected 'COLUMN(', 'COMPUTE(', 'WHERE(' or ')' in the retrieval"},
        {"one column fewer in the retrieval", "COLUMN(NAME=~\"korel_schcat.predefined~\")", "",
         "line 6: expected one retrieval column per SOURCE column (4), found 3"},
        {"one destination column fewer", "\r\n COLUMN(type=decimal,name=\"predefined\",dbtype=\"numeric(1,0)\",nulls_allowed=yes))",
         ")", "expected as many DESTINATION columns as SOURCE columns (4), found 3"},
        {"arguments without ARG items", "))\")\r\nDESTINATION", "))\",arguments((TYear,String)))\r\nDESTINATION",
         "line 6: expected the ARG items to name the arguments list"},
        {"argument type", "))\")\r\nDESTINATION", "))\",arguments((TYear,Text)))\r\nDESTINATION",
         "line 6: expected String or Number"},
        {"text after the end", "nulls_allowed=yes))\r\n", "nulls_allowed=yes))\r\nPIPELINE(\r\n",
         "line 11: expected the end of the definition after DESTINATION"},
        {"character outside printable ASCII", "CHAR(75)", "CHAR(75)\t", "line 3: expected printable ASCII text"},
        {"an initial value wider than its column", "dbtype=\"varchar(75)\",nulls_allowed=no,initial_value=\"spaces\"",
         "dbtype=\"varchar(3)\",nulls_allowed=no,initial_value=\"none\"",
         "line 8: expected an initial_value of at most 3 characters for schcat_desc (varchar(3))"},
    };
    for (const auto& c : cases) {
        std::string text = good;
        // The line-end case changes every line end, not just the first. The loop stops because
        // each pass removes one CR LF and makes no new one.
        if (c.from == "\r\n") {
            for (size_t i; (i = text.find("\r\n")) != std::string::npos;) text.replace(i, 2, "\n");
        } else {
            // This text ends both SOURCE and DESTINATION. Only the last match is the end of the
            // definition; an edit at the first would put the extra line after SOURCE and give
            // another message.
            size_t at = c.from == "nulls_allowed=yes))\r\n" ? text.rfind(c.from) : text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            text.replace(at, c.from.size(), c.to);
        }
        std::string error = refusal(text, "p_zup_schcat_data_todb_m_2k6");
        // rfind with position 0 matches at the start only, so the message must open with the
        // definition's name and the line, whatever the fault.
        EXPECT_EQ(error.rfind("p_zup_schcat_data_todb_m_2k6, line ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(DefinitionFormat, EveryTruncatedTextIsRefused) {
    // A short-form text and a long one with a nest, so that cuts fall inside every section, inside
    // both quoting levels and inside a nested selection.
    for (const std::string& full : {std::string(kSchcat), around(kSuppVarEntryRetrieve, 4)}) {
        // n stops short of the full size, since the whole text is valid. It begins with the empty
        // text, and the last cut leaves a CR without its LF.
        for (size_t n = 0; n < full.size(); ++n) {
            Definition d;
            std::string error;
            // ASSERT ends the test at the first wrong cut; with EXPECT, one fault could print
            // thousands of failures.
            ASSERT_FALSE(parseDefinition("p_cut", full.substr(0, n), d, error)) << "accepted a text cut at " << n;
            ASSERT_EQ(error.rfind("p_cut, line ", 0), 0u) << error;
        }
    }
}

TEST(DefinitionFormat, DeeplyNestedSelectionIsRefusedNotOverflowed) {
    std::string nest = "PBSELECT( VERSION(400) TABLE(NAME=~\"t~\" ) COLUMN(NAME=~\"t.a~\"))";
    // Each pass wraps the text so far in one more selection, which makes 201 levels with the
    // innermost. The quotes aren't escaped further per level, so the text grows by a fixed amount
    // each time and depth is the only thing wrong with it.
    for (int i = 0; i < 200; ++i)
        nest = "PBSELECT( VERSION(400) TABLE(NAME=~\"t~\" ) COLUMN(NAME=~\"t.a~\")WHERE(    EXP1 =~\"a~\"   OP =~\"in~\" NEST = " +
               nest + ") )";
    std::string line = "RETRIEVE(statement=\"" + nest + " \")\r\n";
    std::string error = refusal(around(line, 1));
    EXPECT_NE(error.find("line 3: expected no deeper nesting"), std::string::npos) << error.substr(0, 200);
}
