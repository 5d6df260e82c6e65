// The stored export definitions against the library's catalogue: every definition reads back, names
// its tables, key, columns and arguments, follows its family's selection and the type pairs.
// The cases below are the catalogue as the library documents it, kept apart from the data the
// definitions are generated from, so a slip in that data shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "pipelines/definitions.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"

using rt::pipe::Definition;

namespace {

// Says which arguments a definition takes and which conditions its retrieval carries. Lookup takes
// no argument and selects every row; State filters on AC_YEAR alone; Yearly adds the district
// condition to that; District has the district condition too, but tests INITYEAR with "<=" instead
// of AC_YEAR with "=".
enum Family { District, Lookup, Yearly, State };

// One expected definition, written by hand. The tests look the definition up by name and compare
// it with the other fields, so a definition changed on purpose needs its row changed as well.
struct Entry {
    // In lower case, since it is looked up in the map of definitions(), where case counts.
    const char* name;
    // In upper case, as the source names it. Its lower-case form is expected as the key name, the
    // destination table and the retrieval table: KOREL_CITY gives korel_city.
    const char* table;
    const char* profile;
    const char* key;     // destination key, blank-separated
    // Expected of the source and the destination alike, a computed column included: keyvar counts
    // 16 here although its retrieval lists 15 columns.
    size_t columns;
    const char* distcol; // "" for lookup and whole-state tables
    Family family;
};

// There are 67 rows for 64 tables: KOREL_ENRAGEBYCASTE, KOREL_MDM and KOREL_TEACHER each have two
// definitions. The families share them out as 11 District, 16 Lookup, 37 Yearly and 3 State, and
// the counts in the tests below depend on these numbers.
const Entry kCatalogue[] = {
    {"p_zup_block_codes_todb_m_2k6", "KOREL_BLOCK", "Oracle86", "blkcd", 10, "BLKCD", District},
    {"p_zup_city_data_todb_m_2k6", "KOREL_CITY", "Oracle86", "citycd", 11, "CITYCD", District},
    {"p_zup_cluster_codes_todb_m_2k6", "KOREL_CLUSTER", "Oracle86", "clucd", 9, "CLUCD", District},
    {"p_zup_constituency_data_todb_m_2k6", "KOREL_CONSTITUENCY", "Oracle86", "constcd", 11, "CONSTCD", District},
    {"p_zup_district_codes_todb_m_2k6", "KOREL_DISTRICT", "Oracle86", "distcd", 12, "DISTCD", District},
    {"p_zup_edublock_data_todb_m_2k6", "KOREL_EDUBLOCK", "Oracle86", "blkcd", 5, "BLKCD", District},
    {"p_zup_habitation_codes_todb_m_2k6", "KOREL_HABITATION", "Oracle86", "habcd", 9, "HABCD", District},
    {"p_zup_municipality_data_todb_m_2k6", "KOREL_MUNICIPALITY", "Oracle86", "muncd", 11, "MUNCD", District},
    {"p_zup_panchayat_codes_todb_m_2k6", "KOREL_PANCHAYAT", "Oracle86", "pancd", 10, "PANCD", District},
    {"p_zup_school_codes_todb_m_2k6", "KOREL_SCHOOL", "Oracle86", "schcd", 12, "SCHCD", District},
    {"p_zup_village_codes_todb_m_2k6", "KOREL_VILLAGE", "Oracle86", "vilcd", 12, "VILCD", District},
    {"p_zup_bldstatus_codes_todb_m_2k6", "KOREL_BLDSTATUS", "Oracle86", "bldstatus_id", 4, "", Lookup},
    {"p_zup_bndrywall_codes_todb_m_2k6", "KOREL_BNDRYWALL", "Oracle86", "bndrywall_id", 4, "", Lookup},
    {"p_zup_entitymaster_data_todb_2010", "KOREL_ENTITYMASTER", "Oracle92", "table_id entity_id", 7, "", Lookup},
    {"p_zup_entitytablemaster_data_todb_2010", "KOREL_ENTITYTABLEMASTER", "Oracle92", "table_id", 2, "", Lookup},
    {"p_zup_medinstr_data_todb_m_2k6", "KOREL_MEDINSTR", "Oracle86", "medinstr_id", 4, "", Lookup},
    {"p_zup_resitype_data_todb_m_2k6", "KOREL_RESITYPE", "Oracle86", "resitype_id", 4, "", Lookup},
    {"p_zup_schcat_data_todb_m_2k6", "KOREL_SCHCAT", "Oracle86", "schcat_id", 4, "", Lookup},
    {"p_zup_schmgt_data_todb_m_2k6", "KOREL_SCHMGT", "Oracle86", "schmgt_id", 4, "", Lookup},
    {"p_zup_tchaqual_data_todb_m_2k6", "KOREL_TCHAQUAL", "Oracle86", "tchaqual_id", 4, "", Lookup},
    {"p_zup_tchcaste_data_todb_m_2k6", "KOREL_TCHCASTE", "Oracle86", "tchcaste_id", 4, "", Lookup},
    {"p_zup_tchcat_data_todb_m_2k6", "KOREL_TCHCAT", "Oracle86", "tchcat_id", 4, "", Lookup},
    {"p_zup_tchclstaught_data_todb_m_2k6", "KOREL_TCHCLSTAUGHT", "Oracle86", "tchclstaught_id", 4, "", Lookup},
    {"p_zup_tchpqual_data_todb_m_2k6", "KOREL_TCHPQUAL", "Oracle86", "tchpqual_id", 4, "", Lookup},
    {"p_zup_tchsubtaught_data_todb_m_2k6", "KOREL_TCHSUBTAUGHT", "Oracle86", "tchsubtaught_id", 4, "", Lookup},
    {"p_zup_vardesc_data_todb_m_2k6", "KOREL_VARDESC", "Oracle86", "var_level var_no", 3, "", Lookup},
    {"p_zup_water_data_todb_m_2k6", "KOREL_WATER", "Oracle86", "water_id", 4, "", Lookup},
    {"p_zup_attendance09_data_todb_2010", "KOREL_ATTENDANCE09", "Oracle10", "schcd ac_year itemidgroup casteid", 30, "SCHCD", Yearly},
    {"p_zup_bldeqp09_data_todb_2010", "KOREL_BLDEQP09", "Oracle10", "schcd ac_year", 39, "SCHCD", Yearly},
    {"p_zup_bldeqp_data_todb_m_2k6", "KOREL_BLDEQP", "Oracle86", "schcd ac_year", 51, "SCHCD", Yearly},
    {"p_zup_cwsnfacility_data_todb_2010", "KOREL_CWSNFACILITY", "Oracle10", "schcd ac_year itemid", 5, "SCHCD", Yearly},
    {"p_zup_disability09_data_todb_2010", "KOREL_DISABILITY09", "Oracle92", "schcd ac_year disability_type", 27, "SCHCD", Yearly},
    {"p_zup_disability912_data_todb_m_2k6", "KOREL_DISABILITY912", "Oracle86", "schcd ac_year", 74, "SCHCD", Yearly},
    {"p_zup_dropout_data_todb_m_2k6", "KOREL_DROPOUT", "Oracle86", "bvhcode ac_year", 28, "BVHCODE", Yearly},
    {"p_zup_enragebycaste_data_todb_2010", "KOREL_ENRAGEBYCASTE", "Oracle92", "schcd ac_year ageid casteid", 30, "SCHCD", Yearly},
    {"p_zup_enragebycasteall_data_todb_2010", "KOREL_ENRAGEBYCASTE", "Oracle86", "schcd ac_year ageid casteid", 30, "SCHCD", Yearly},
    {"p_zup_enrcentxam912_data_todb_m_2k6", "KOREL_ENRCENTXAM912", "Oracle86", "schcode ac_year", 102, "SCHCODE", Yearly},
    {"p_zup_enrmedinstr912_data_todb_m_2k6", "KOREL_ENRMEDINSTR912", "Oracle86", "schcd ac_year medium seqno", 14, "SCHCD", Yearly},
    {"p_zup_enrolage912_data_todb_m_2k6", "KOREL_ENROLAGE912", "Oracle86", "schcd ac_year", 48, "SCHCD", Yearly},
    {"p_zup_enrolment09_data_todb_2010", "KOREL_ENROLMENT09", "Oracle92", "schcd ac_year itemidgroup casteid", 30, "SCHCD", Yearly},
    {"p_zup_enrolment912_data_todb_m_2k6", "KOREL_ENROLMENT912", "Oracle86", "schcd ac_year", 102, "SCHCD", Yearly},
    {"p_zup_enrolment_data_todb_m_2k6", "KOREL_ENROLMENT", "Oracle86", "schcd ac_year", 123, "SCHCD", Yearly},
    {"p_zup_examination09_data_todb_2010", "KOREL_EXAMINATION09", "Oracle92", "schcd ac_year itemid", 43, "SCHCD", Yearly},
    {"p_zup_examresult912_data_todb_m_2k6", "KOREL_EXAMRESULT912", "Oracle86", "schcd ac_year", 50, "SCHCD", Yearly},
    {"p_zup_incentives09_data_todb_2010", "KOREL_INCENTIVES09", "Oracle92", "schcd ac_year gradeprupr incent_type", 14, "SCHCD", Yearly},
    {"p_zup_keyvar_data_todb_m_2k6", "KOREL_KEYVAR", "Oracle86", "schcd ac_year", 16, "SCHCD", Yearly},
    {"p_zup_master09_data_todb_2010", "KOREL_MASTER09", "Oracle10", "schcd ac_year", 43, "SCHCD", Yearly},
    {"p_zup_master_data_todb_m_2k6", "KOREL_MASTER", "Oracle86", "schcd ac_year", 49, "SCHCD", Yearly},
    {"p_zup_mdm_data_todb_2010", "KOREL_MDM", "Oracle10", "schcd ac_year", 41, "SCHCD", Yearly},
    {"p_zup_newadd912_data_todb_m_2k6", "KOREL_NEWADD912", "Oracle86", "schcd ac_year", 34, "SCHCD", Yearly},
    {"p_zup_newadmgrd1_data_todb_2010", "KOREL_NEWADMGRD1", "Oracle10", "schcd ac_year", 20, "SCHCD", Yearly},
    {"p_zup_nvrenrolled_data_todb_m_2k6", "KOREL_NVRENROLLED", "Oracle86", "bvhcode ac_year", 28, "BVHCODE", Yearly},
    {"p_zup_pincentives912_data_todb_m_2k6", "KOREL_PINCENTIVES912", "Oracle86", "schcd ac_year", 10, "SCHCD", Yearly},
    {"p_zup_population_2k6_data_todb_m_2k6", "KOREL_POPULATION_2K6", "Oracle86", "distcd ac_year codeid", 27, "DISTCD", Yearly},
    {"p_zup_population_all_2k6_data_todb_m_2k6", "KOREL_POPULATION_ALL", "Oracle86", "bvhcode ac_year codeid", 27, "BVHCODE", Yearly},
    {"p_zup_repeaters09_data_todb_2010", "KOREL_REPEATERS09", "Oracle92", "schcd ac_year itemidgroup itemid", 28, "SCHCD", Yearly},
    {"p_zup_repeaters912_data_todb_m_2k6", "KOREL_REPEATERS912", "Oracle86", "schcd ac_year", 74, "SCHCD", Yearly},
    {"p_zup_rteinfo_data_todb_2010", "KOREL_RTEINFO", "Oracle10", "schcd ac_year", 48, "SCHCD", Yearly},
    {"p_zup_suppvarentry_data_todb_2010", "KOREL_SUPPVARENTRY", "Oracle92", "schcd ac_year varid", 4, "SCHCD", Yearly},
    {"p_zup_tchcatmedium_data_todb_m_2k6", "KOREL_TCHCATMEDIUM", "Oracle86", "schcode ac_year medium tchcat_id", 6, "SCHCODE", Yearly},
    {"p_zup_teacher_data_todb_2010", "KOREL_TEACHER", "Oracle10", "schcd ac_year slno", 39, "SCHCD", Yearly},
    {"p_zup_teacher_data_todb_m_2k6", "KOREL_TEACHER", "Oracle86", "schcd ac_year slno", 34, "SCHCD", Yearly},
    {"p_zup_txtbktlesports_data_todb_2010", "KOREL_TXTBKTLESPORTS", "Oracle10", "schcd ac_year itemid", 15, "SCHCD", Yearly},
    {"p_zup_uincentives912_data_todb_m_2k6", "KOREL_UINCENTIVES912", "Oracle86", "schcd ac_year", 10, "SCHCD", Yearly},
    {"p_zup_mdm1_data_todb_2010", "KOREL_MDM", "Oracle10", "schcd ac_year", 41, "", State},
    {"p_zup_suppvar_data_todb_2010", "KOREL_SUPPVAR", "Oracle92", "varid ac_year", 10, "", State},
    {"p_zup_varsettings_data_todb_m_2k6", "KOREL_VARSETTINGS", "Oracle86", "var_id ac_year", 6, "", State},
};

// The cast to unsigned char is needed because tolower is undefined for a negative char other than
// EOF.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits at any run of blanks, so "table_id entity_id" gives two words and an empty string gives
// none.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> w;
    std::istringstream in(s);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// Parses the definitions once, at the first call, and hands every test the same map. A failure to
// parse or to write back is therefore reported in whichever test calls this first and is not
// repeated in later ones.
const std::map<std::string, Definition>& definitions() {
    static const std::map<std::string, Definition> all = [] {
        std::map<std::string, Definition> m;
        rt::Library lib("t4rxpp2k");
        pp2k::registerDefinitions(lib);
        for (const auto& [name, text] : lib.definitions()) {
            Definition d;
            std::string error;
            // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in
            // a lambda that returns the map. After a failed parse the loop goes on and stores
            // whatever d then holds.
            EXPECT_TRUE(rt::pipe::parseDefinition(name, text, d, error)) << error;
            // The round trip must match to the character, so a part of the text that the parser
            // drops, or the writer lays out differently, shows up here even if no other test looks
            // at it.
            EXPECT_EQ(rt::pipe::writeDefinition(d), text) << name << " does not write back to its stored text";
            m[name] = d;
        }
        return m;
    }();
    return all;
}

// Builds the form the stored conditions use, both parts in double quotes: KOREL_CITY and CITYCD
// give "KOREL_CITY"."CITYCD".
std::string quotedColumn(const std::string& table, const std::string& column) {
    return "\"" + table + "\".\"" + column + "\"";
}

} // namespace

// The size check and the lookup of each row work together: with 67 definitions held and 67
// differently named rows all found, the library can hold no definition that the catalogue leaves
// out.
TEST(ExportCatalogue, HoldsTheSixtySevenDefinitionsOfSixtyFourTables) {
    ASSERT_EQ(definitions().size(), 67u);
    std::set<std::string> tables;
    std::map<std::string, int> profiles;
    int m2k6 = 0, y2010 = 0;
    for (const auto& e : kCatalogue) {
        ASSERT_TRUE(definitions().count(e.name)) << e.name;
        tables.insert(e.table);
        ++profiles[e.profile];
        std::string n = e.name;
        // The size test comes first because a shorter name would make the unsigned subtraction
        // wrap round, and compare throws when its start lies past the end. The suffix here has 11
        // characters, the next one 10.
        if (n.size() > 11 && n.compare(n.size() - 11, 11, "_todb_m_2k6") == 0) ++m2k6;
        if (n.size() > 10 && n.compare(n.size() - 10, 10, "_todb_2010") == 0) ++y2010;
    }
    EXPECT_EQ(tables.size(), 64u);
    // One more than the 46 names ending in _todb_m_2k6: p_zup_enragebycasteall_data_todb_2010 also
    // uses Oracle86, in spite of its 2010 ending. The other twenty 2010 names are split evenly
    // between Oracle92 and Oracle10.
    EXPECT_EQ(profiles["Oracle86"], 47);
    EXPECT_EQ(profiles["Oracle92"], 10);
    EXPECT_EQ(profiles["Oracle10"], 10);
    EXPECT_EQ(m2k6, 46);
    EXPECT_EQ(y2010, 21);
}

// Walks the catalogue and not the library, so each failure is traced to the row's name. A failed
// ASSERT ends the whole test, and the rows after it are then not checked.
TEST(ExportCatalogue, EachDefinitionNamesItsTablesKeyColumnsAndArguments) {
    for (const auto& e : kCatalogue) {
        SCOPED_TRACE(e.name);
        const Definition& d = definitions().at(e.name);
        const std::string table = lower(e.table);
        EXPECT_EQ(d.sourceConnect, e.profile);
        EXPECT_EQ(d.destinationConnect, "T4rxport");
        EXPECT_EQ(d.type, "update");
        // The commit interval and the error limit are the same in every definition, as are the
        // type "update" and the destination profile, so they are written here and have no field in
        // the catalogue.
        EXPECT_EQ(d.commit, 100);
        EXPECT_EQ(d.errors, 100);
        EXPECT_EQ(d.keyname, table);
        EXPECT_EQ(d.sourceTable, e.table);
        EXPECT_EQ(d.destinationTable, table);
        EXPECT_EQ(d.retrieval.table, table);
        EXPECT_EQ(d.source.size(), e.columns);
        ASSERT_EQ(d.destination.size(), e.columns);

        // The key names are gathered in the order of the destination columns, so the catalogue
        // must list a key in that order too: the same names in another order fail.
        std::vector<std::string> key;
        for (const auto& c : d.destination)
            if (c.key) key.push_back(c.name);
        EXPECT_EQ(key, words(e.key));

        // The order of the arguments counts as well as their types. For
        // p_zup_enragebycaste_data_todb_2010 the list is TYear:String, TDistCd:String,
        // TCasteId:Number; for a lookup table it is empty.
        std::vector<std::string> args;
        for (const auto& a : d.arguments) args.push_back(a.name + ":" + a.type);
        std::vector<std::string> expected;
        if (e.family != Lookup) expected.push_back("TYear:String");
        if (e.family == District || e.family == Yearly) expected.push_back("TDistCd:String");
        if (std::string(e.name) == "p_zup_enragebycaste_data_todb_2010") expected.push_back("TCasteId:Number");
        EXPECT_EQ(args, expected);

        // The family's selection.
        const auto& w = d.retrieval.where;
        // Built for every row but used for District and Yearly alone; the other families have an
        // empty distcol.
        const std::string districtCondition = quotedColumn(e.table, e.distcol);
        switch (e.family) {
        case Lookup: EXPECT_TRUE(w.empty()); break;
        case State:
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].exp1, quotedColumn(e.table, "AC_YEAR"));
            EXPECT_EQ(w[0].op, "=");
            EXPECT_EQ(w[0].exp2, ":TYear");
            break;
        case District:
        case Yearly:
            // Guards the indexing of w[0] and w[1] below. It asks for at least two conditions
            // because two of the Yearly definitions have a third.
            ASSERT_GE(w.size(), 2u);
            EXPECT_EQ(w[0].exp1, quotedColumn(e.table, e.family == District ? "INITYEAR" : "AC_YEAR"));
            // A code table keeps the rows whose INITYEAR is not after the year asked for, while a
            // yearly table keeps the rows of exactly that year.
            EXPECT_EQ(w[0].op, e.family == District ? "<=" : "=");
            EXPECT_EQ(w[0].exp2, ":TYear");
            EXPECT_EQ(w[0].logic, "and");
            // Both sides are lowered, so the case of SUBSTR and of the column name is left open,
            // while the quotes, the blanks and the range 1,4 must match.
            EXPECT_EQ(lower(w[1].exp1), lower("SUBSTR(" + districtCondition + ",1,4)"));
            EXPECT_EQ(w[1].op, "like");
            // Nvl turns a null district argument into '%', which matches any code that is not
            // null. An argument of 2801 keeps the rows whose code starts with 2801.
            EXPECT_EQ(w[1].exp2, "Nvl( :TDistCd, '%' )");
            // Compares two truth values, so it fails both when one of the two named definitions
            // lacks its extra condition and when any other definition has gained one.
            EXPECT_EQ(w.size() > 2, std::string(e.name) == "p_zup_enragebycaste_data_todb_2010" ||
                                        std::string(e.name) == "p_zup_suppvarentry_data_todb_2010");
            break;
        }
        // The last condition joins to nothing, so its logic must be empty. The test for an empty
        // list comes first because back() on an empty vector is undefined.
        EXPECT_EQ(w.empty() ? "" : w.back().logic, "");
    }
}

// Goes through the library's own definitions and compares source and destination column by column
// at the same position. Equal lengths are checked in the test above; the loops here stop at the
// shorter list.
TEST(ExportCatalogue, ColumnsPairUpAndFollowTheTypePairs) {
    // Definitions whose school, village or year key columns are char( at the destination, where
    // the other text columns are varchar(. It applies to key columns named schcd, bvhcode or
    // ac_year and to no others.
    const std::set<std::string> charKeys = {"p_zup_cwsnfacility_data_todb_2010", "p_zup_newadmgrd1_data_todb_2010",
                                            "p_zup_rteinfo_data_todb_2010", "p_zup_txtbktlesports_data_todb_2010",
                                            "p_zup_population_all_2k6_data_todb_m_2k6"};
    // Columns of p_zup_bldeqp_data_todb_m_2k6 that lose a digit on the way, from NUMBER(3,0) to
    // numeric(2,0). In other definitions a column of the same name keeps its precision.
    const std::set<std::string> narrowed = {"clrooms", "clgood",   "clmajor",  "clminor",  "othgood",
                                            "othmajor", "othminor", "toilet_c", "toilet_g", "blackboard"};
    int sourceWithoutKey = 0;
    for (const auto& [name, d] : definitions()) {
        SCOPED_TRACE(name);
        bool anySourceKey = false;
        // Position in the retrieval's column list, kept apart from i because a computed column
        // takes a place in the source but none in that list.
        size_t column = 0;
        for (size_t i = 0; i < d.source.size() && i < d.destination.size(); ++i) {
            const auto& s = d.source[i];
            const auto& o = d.destination[i];
            SCOPED_TRACE(o.name);
            EXPECT_EQ(lower(s.name), o.name);
            EXPECT_EQ(o.name, lower(o.name));
            EXPECT_EQ(s.nullsAllowed, o.nullsAllowed);
            anySourceKey = anySourceKey || s.key;
            // One direction only at this point: a source key must be a destination key. The
            // reverse can be asked only once it is known whether the source marks any key at all,
            // after the loop.
            if (s.key) {
                EXPECT_TRUE(o.key);
            }
            EXPECT_FALSE(s.initialValue);
            EXPECT_FALSE(s.defaultValue);
            // rfind with position 0 looks at the start of the string alone, so this is a prefix
            // test.
            const bool text = o.dbtype.rfind("varchar(", 0) == 0 || o.dbtype.rfind("char(", 0) == 0;
            // A nullable column has no initial value. One that refuses nulls must have one:
            // "spaces" for text and "0" for everything else.
            if (o.nullsAllowed) EXPECT_FALSE(o.initialValue);
            else EXPECT_EQ(o.initialValue, text ? "spaces" : "0");
            if (o.key) {
                EXPECT_FALSE(o.nullsAllowed);
            }

            // Both sides are joined into one string so that a failure shows the whole pair, for
            // example "decimal NUMBER(3,0) -> decimal numeric(3,0)".
            std::string pair = s.type + " " + s.dbtype + " -> " + o.type + " " + o.dbtype;
            if (s.type == "char") {
                // The closing bracket stays in n: CHAR(11) gives "11)", which is why the expected
                // strings below open a bracket and do not close it.
                std::string n = s.dbtype.substr(5); // "CHAR(" n ")"
                bool ch = charKeys.count(name) && o.key && (o.name == "schcd" || o.name == "bvhcode" || o.name == "ac_year");
                EXPECT_EQ(pair, "char CHAR(" + n + " -> varchar " + (ch ? "char(" : "varchar(") + n) << pair;
            } else if (s.type == "decimal") {
                // Keeps the bracket as well: NUMBER(3,0) gives "3,0)".
                std::string ps = s.dbtype.substr(7); // "NUMBER(" p,s ")"
                bool narrow = name == "p_zup_bldeqp_data_todb_m_2k6" && narrowed.count(o.name);
                EXPECT_EQ(pair, narrow ? "decimal NUMBER(3,0) -> decimal numeric(2,0)" : "decimal NUMBER(" + ps + " -> decimal numeric(" + ps)
                    << pair;
                // The scale must be zero, so every decimal column holds whole numbers.
                EXPECT_EQ(ps.substr(ps.find(',')), ",0)");
                // atoi stops at the comma, so "3,0)" gives the precision 3.
                int p = std::atoi(ps.c_str());
                EXPECT_TRUE(p >= 1 && p <= 9) << pair;
            } else if (s.type == "double") {
                // A double source column belongs to keyvar alone, where the value comes from an
                // expression and not from a plain column.
                EXPECT_EQ(name, "p_zup_keyvar_data_todb_m_2k6");
                EXPECT_EQ(pair, "double FLOAT -> decimal numeric(1,0)");
            } else {
                // Whatever is not char, decimal or double must be a date, so a new source type
                // fails here until it is given a branch of its own.
                EXPECT_EQ(pair, "datetime DATE -> datetime timestamp");
                EXPECT_TRUE(o.name == "dob" || o.name == "supvar10");
            }
            // Only columns that are not text may have a default, though they need not.
            if (o.defaultValue) {
                EXPECT_FALSE(text);
            }
            // The retrieval reads the SOURCE columns in order; the computed one by its expression.
            if (s.type != "double") {
                // Guards the index on the next line, which also moves column on; the counter must
                // advance exactly once for each column that is read.
                ASSERT_LT(column, d.retrieval.columns.size());
                EXPECT_EQ(d.retrieval.columns[column++], d.destinationTable + "." + o.name);
            }
        }
        // The loop proves that each source column is read in its place; this proves that the
        // retrieval reads nothing more.
        EXPECT_EQ(column, d.retrieval.columns.size());
        // If the source marks any key column, it must mark the same ones as the destination. The
        // two definitions that mark none are named below and counted after the loop.
        if (anySourceKey) {
            for (size_t i = 0; i < d.source.size() && i < d.destination.size(); ++i)
                EXPECT_EQ(d.source[i].key, d.destination[i].key) << d.destination[i].name;
        }
        if (!anySourceKey) ++sourceWithoutKey;
        if (!anySourceKey) {
            EXPECT_TRUE(name == "p_zup_enrcentxam912_data_todb_m_2k6" ||
                        name == "p_zup_varsettings_data_todb_m_2k6");
        }
        // In this one definition the source columns are written in lower case; in the others each
        // name must have at least one capital. The computed column is passed over because keyvar
        // writes it as "schstatus" among capitalised names.
        bool upperSource = name != "p_zup_enrcentxam912_data_todb_m_2k6";
        for (const auto& s : d.source)
            if (s.type != "double") {
                EXPECT_EQ(s.name == lower(s.name), !upperSource) << s.name;
            }
    }
    EXPECT_EQ(sourceWithoutKey, 2);
}

// The counts fit the families: the 16 lookup definitions split into 12 short forms and 4 long ones
// that end with a blank, and the remaining 51 take arguments.
TEST(ExportCatalogue, RetrievalLayouts) {
    int shortForm = 0, withArgs = 0, endBlank = 0;
    for (const auto& [name, d] : definitions()) {
        const auto& r = d.retrieval;
        if (!r.longForm) {
            ++shortForm;
            // The short form is for plain four-column lookups, with no condition, argument or
            // closing blank.
            EXPECT_EQ(d.source.size(), 4u) << name;
            EXPECT_TRUE(r.where.empty() && r.args.empty() && !r.endBlank) << name;
        }
        if (!d.arguments.empty()) {
            ++withArgs;
            if (r.endBlank) ++endBlank;
        } else if (r.longForm) {
            EXPECT_TRUE(r.endBlank) << name;
        }
    }
    EXPECT_EQ(shortForm, 12);
    EXPECT_EQ(withArgs, 51);
    // Of the 51 with arguments, 46 end with a blank and 5 do not. The layout is counted because
    // the definitions must write back to exactly the stored text.
    EXPECT_EQ(endBlank, 46);
    // This one has four columns and no conditions like the short ones, yet is stored in the long
    // form, so the form cannot be worked out from the column count.
    EXPECT_TRUE(definitions().at("p_zup_water_data_todb_m_2k6").retrieval.longForm);
}

TEST(ExportCatalogue, DefinitionsThatDifferFromTheirFamily) {
    const auto& all = definitions();
    const Definition& keyvar = all.at("p_zup_keyvar_data_todb_m_2k6");
    EXPECT_EQ(keyvar.retrieval.compute, "Nvl( SchStatus, 0 ) SchStatus");
    // One fewer than keyvar's 16 source columns, the sixteenth being supplied by the compute
    // expression.
    EXPECT_EQ(keyvar.retrieval.columns.size(), 15u);
    EXPECT_EQ(keyvar.source.back().name, "schstatus");
    // The computed column accepts nulls at the destination although its expression replaces a null
    // with 0.
    EXPECT_TRUE(keyvar.destination.back().nullsAllowed);

    const Definition& t2k6 = all.at("p_zup_teacher_data_todb_m_2k6");
    const Definition& t2010 = all.at("p_zup_teacher_data_todb_2010");
    EXPECT_EQ(t2k6.source[3].dbtype, "NUMBER(2,0)");
    EXPECT_EQ(t2k6.destination[3].dbtype, "numeric(2,0)");
    EXPECT_EQ(t2010.source[3].dbtype, "NUMBER(3,0)");
    EXPECT_EQ(t2010.destination[3].dbtype, "numeric(3,0)");
    // The two teacher definitions have 34 and 39 columns. The first 34 must have the same
    // destination types, except column 3, which is one digit wider in the later one; the five left
    // over are the tail checked next.
    for (size_t i = 0; i < 34; ++i)
        if (i != 3) {
            EXPECT_EQ(t2010.destination[i].dbtype, t2k6.destination[i].dbtype) << i;
        }
    std::vector<std::string> tail;
    for (size_t i = 34; i < t2010.destination.size(); ++i) tail.push_back(t2010.destination[i].name);
    EXPECT_EQ(tail, (std::vector<std::string>{"post_status", "disability_type", "deputation_yn", "scienceupto", "cwsntrained_yn"}));

    const auto& caste = all.at("p_zup_enragebycaste_data_todb_2010").retrieval.where;
    ASSERT_EQ(caste.size(), 3u);
    EXPECT_EQ(caste[2].exp1, "\"KOREL_ENRAGEBYCASTE\".\"CASTEID\"");
    EXPECT_EQ(caste[2].op, "=");
    // A null argument selects the rows with CASTEID '0', and not all rows as a null district does.
    EXPECT_EQ(caste[2].exp2, "Nvl( :TCasteId, '0' )");
    // The other definition of this table must not filter on CASTEID. The column itself still
    // belongs to it, so the search takes in the characters that follow the name in a condition.
    EXPECT_EQ(writeDefinition(all.at("p_zup_enragebycasteall_data_todb_2010")).find("CASTEID~~~\"~\"   OP"), std::string::npos);

    const auto& supp = all.at("p_zup_suppvarentry_data_todb_2010");
    EXPECT_EQ(supp.destination[0].dbtype, "varchar(11)");
    EXPECT_EQ(supp.destination[1].dbtype, "varchar(7)");
    ASSERT_EQ(supp.retrieval.where.size(), 3u);
    // The nested selection is dereferenced below, so the test stops here if there is none.
    ASSERT_TRUE(supp.retrieval.where[2].nest);
    EXPECT_EQ(supp.retrieval.where[2].op, "in");
    EXPECT_EQ(supp.retrieval.where[2].nest->table, "korel_suppvar");

    const auto& mdm = all.at("p_zup_mdm_data_todb_2010");
    const auto& mdm1 = all.at("p_zup_mdm1_data_todb_2010");
    // Compares the written texts from the first "DESTINATION" to the end. The two select
    // differently, mdm by year and district and mdm1 by year alone, but must write to the same
    // destination.
    EXPECT_EQ(writeDefinition(mdm).substr(writeDefinition(mdm).find("DESTINATION")),
              writeDefinition(mdm1).substr(writeDefinition(mdm1).find("DESTINATION")));

    // Defaults repeat the DDL of the columns the console creates or adds.
    const auto& rte = all.at("p_zup_rteinfo_data_todb_2010").destination;
    std::map<std::string, std::string> def;
    // Records "-" for a column without a default. A column that does not exist reads as an empty
    // string from the map, so a misspelt or missing name fails even where "-" is expected.
    for (const auto& c : rte) def[c.name] = c.defaultValue.value_or("-");
    EXPECT_EQ(def["cce_yn"], "2");
    EXPECT_EQ(def["smc_yn"], "2");
    EXPECT_EQ(def["acstartmnth"], "4");
    EXPECT_EQ(def["spltrg_by"], "1");
    EXPECT_EQ(def["txtbkyear"], "-");
    EXPECT_EQ(def["smcbank"], "-");
    const auto& tle = all.at("p_zup_txtbktlesports_data_todb_2010").destination;
    EXPECT_EQ(tle[2].defaultValue, "1");
    // The initial value and the default are separate settings: this column starts at "0" but has
    // the default "1".
    EXPECT_EQ(tle[2].initialValue, "0");
    EXPECT_EQ(tle[3].defaultValue, "2");
    const auto& rep = all.at("p_zup_repeaters912_data_todb_m_2k6").destination;
    // Columns 25 and 26 lie on either side of the point where defaults begin, so a column added or
    // removed before them shows up here.
    EXPECT_FALSE(rep[25].defaultValue) << rep[25].name;
    EXPECT_EQ(rep[26].name, "c1bsc");
    EXPECT_EQ(rep[26].defaultValue, "0");
}

// Looks up 80 names in mixed case through a library list, as findDefinition has to match them
// whatever their case.
TEST(ExportCatalogue, TheExportFindsItsNamesInAnyCase) {
    struct Named {
        const char* name;
        // False for the 21 names the library must not find. Some are near misses:
        // p_zup_bldstatus_Data_todb_m_2k6 is absent, since the stored name has "codes" in place of
        // "Data".
        bool held;
    };
    const Named kExport[] = {
    {"p_zup_district_Codes_todb_m_2k6", true},
    {"p_zup_block_Codes_todb_m_2k6", true},
    {"p_zup_village_codes_todb_m_2k6", true},
    {"p_zup_cluster_Codes_todb_m_2k6", true},
    {"p_zup_school_Codes_todb_m_2k6", true},
    {"p_zup_habitation_Codes_todb_m_2k6", true},
    {"p_zup_panchayat_Codes_todb_m_2k6", true},
    {"p_zup_city_data_todb_m_2k6", true},
    {"p_zup_municipality_data_todb_m_2k6", true},
    {"p_zup_constituency_data_todb_m_2k6", true},
    {"p_zup_edublock_data_todb_m_2k6", true},
    {"p_zup_keyvar_Data_todb_m_2k6", true},
    {"p_zup_master_data_todb_m_2k6", true},
    {"p_zup_bldeqp_Data_todb_m_2k6", true},
    {"p_zup_teacher_Data_todb_m_2k6", true},
    {"p_zup_enrolment_data_todb_m_2k6", true},
    {"p_zup_enrolment912_Data_todb_m_2k6", true},
    {"p_zup_enrmedinstr_data_todb_m", false},
    {"p_zup_enrmedinstr912_Data_todb_m_2k6", true},
    {"p_zup_enrolage_data_todb_m", false},
    {"p_zup_enrolage912_Data_todb_m_2k6", true},
    {"p_zup_newadd_data_todb_m", false},
    {"p_zup_newadd912_Data_todb_m_2k6", true},
    {"p_zup_repeaters_data_todb_m", false},
    {"p_zup_repeaters912_Data_todb_m_2k6", true},
    {"p_zup_disability_data_todb_m", false},
    {"p_zup_disability_Data_todb_m_2k6", false},
    {"p_zup_examresult_data_todb_m", false},
    {"p_zup_examresult912_data_todb_m_2k6", true},
    {"p_zup_population_2k6_data_todb_m_2k6", true},
    {"p_zup_population_all_2k6_data_todb_m_2k6", true},
    {"p_zup_population_Data_todb_m", false},
    {"p_zup_dropout_Data_todb_m_2k6", true},
    {"p_zup_nvrenrolled_Data_todb_m_2k6", true},
    {"p_zup_PIncentives_Data_todb_m", false},
    {"p_zup_PIncentives912_Data_todb_m_2k6", true},
    {"p_zup_UIncentives_Data_todb_m", false},
    {"p_zup_UIncentives912_Data_todb_m_2k6", true},
    {"p_zup_totenrolment_data_todb_m", false},
    {"p_zup_totdisability_data_todb_m", false},
    {"p_zup_totpincentives_data_todb_m", false},
    {"p_zup_totuincentives_data_todb_m", false},
    {"p_zup_bldstatus_Data_todb_m_2k6", false},
    {"p_zup_bndrywall_Data_todb_m_2k6", false},
    {"p_zup_medinstr_Data_todb_m_2k6", true},
    {"p_zup_resitype_Data_todb_m_2k6", true},
    {"p_zup_schcat_Data_todb_m_2k6", true},
    {"p_zup_schmgt_Data_todb_m_2k6", true},
    {"p_zup_tchaqual_Data_todb_m_2k6", true},
    {"p_zup_tchcaste_Data_todb_m_2k6", true},
    {"p_zup_tchcat_Data_todb_m_2k6", true},
    {"p_zup_tchclstaught_Data_todb_m_2k6", true},
    {"p_zup_tchpqual_Data_todb_m_2k6", true},
    {"p_zup_tchsubtaught_Data_todb_m_2k6", true},
    {"p_zup_varsettings_Data_todb_m_2k6", true},
    {"p_zup_water_Data_todb_m_2k6", true},
    {"p_zup_vilmaster_data_todb_m", false},
    {"p_zup_vilhhld_data_todb_m", false},
    {"p_zup_vilinst_data_todb_m", false},
    {"p_zup_vilnfe_data_todb_m", false},
    {"p_zup_vilppf_data_todb_m", false},
    {"p_zup_bldeqp09_data_todb_2010", true},
    {"p_zup_disability09_data_todb_2010", true},
    {"p_zup_enrolment09_data_todb_2010", true},
    {"p_zup_entitymaster_data_todb_2010", true},
    {"p_zup_entitytablemaster_data_todb_2010", true},
    {"p_zup_examination09_data_todb_2010", true},
    {"p_zup_incentives09_data_todb_2010", true},
    {"p_zup_master09_data_todb_2010", true},
    {"p_zup_mdm_data_todb_2010", true},
    {"p_zup_repeaters09_data_todb_2010", true},
    {"p_zup_cwsnfacility_data_todb_2010", true},
    {"p_zup_rteinfo_data_todb_2010", true},
    {"p_zup_newadmgrd1_data_todb_2010", true},
    {"p_zup_txtbktlesports_data_todb_2010", true},
    {"p_zup_suppvar_data_todb_2010", true},
        {"p_zup_enragebycasteall_data_todb_2010", true},
        {"p_zup_enragebycaste_data_todb_2010", true},
        {"p_zup_suppvarentry_data_todb_2010", true},
        {"p_zup_attendance09_data_todb_2010", true},
    };
    // Uses a library of its own because the map in definitions() holds parsed definitions and
    // compares names by case, while this test is about the lookup and the stored text.
    rt::LibraryList list;
    auto lib = std::make_shared<rt::Library>("t4rxpp2k");
    pp2k::registerDefinitions(*lib);
    list.append(lib);
    std::set<std::string> started;
    for (const auto& n : kExport) {
        const std::string* text = list.findDefinition(n.name);
        EXPECT_EQ(text != nullptr, n.held) << n.name;
        // Names are lowered before they are counted, so one definition asked for in two spellings
        // would count once.
        if (text) started.insert(lower(n.name));
    }
    // The 80 names less the 21 absent ones. Eight of the 67 definitions are therefore not in this
    // list, among them p_zup_mdm1_data_todb_2010 and p_zup_teacher_data_todb_2010.
    EXPECT_EQ(started.size(), 59u);
    ASSERT_NE(list.findDefinition("p_zup_keyvar_Data_todb_m_2k6"), nullptr);
    // Compares the texts and not the pointers: the mixed-case name must lead to the definition
    // stored under the lower-case one, not merely to some definition.
    EXPECT_EQ(*list.findDefinition("p_zup_keyvar_Data_todb_m_2k6"), *lib->definition("p_zup_keyvar_data_todb_m_2k6"));
}
