/*
 * Builds the default rows of the six yearly tables from generated column lists and inserts them
 * school by school. The column functions spell out the names, insertSql turns a list into an
 * INSERT with its placeholders and literals, and insertSchoolDefaults reads the year, walks the
 * school cursor and runs the statements. Cursor and inserts share one transaction and so one
 * SQLCode, which makes it matter when the code is tested. The single commit comes after the last
 * school, so leaving early commits none of the rows.
 */
#include "insert_school.h"

#include <set>

#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"

namespace console {
namespace {

using Cols = std::vector<std::string>;

std::string n(int i) { return std::to_string(i); }

// SCHNAME, BLKCD and VILCODE must keep this order among themselves: insertSql writes their
// placeholders as it meets them, and insertSchoolDefaults passes the values as a list without
// names. A column added here gets 0 unless insertSql has a rule for its name.
Cols masterColumns() {
    return {"SCHNAME",    "RURURB",     "BLKCD",      "VILCODE",     "PINCODE",     "CLCODE",     "PANCHYAT",
            "DISTHQ",     "DISTCRC",    "YEARESTD",   "SCHCAT",      "SCHTYPE",     "SCHMGT",     "LOWCLASS",
            "HIGHCLASS",  "PPSECTION",  "PPSTUDENT",  "PPTEACHER",   "SCHRESI",     "RESITYPE",   "SHIFTSCH",
            "WORKDAYS",   "NOINSPECT",  "VISITSCRC",  "VISITSBRC",   "NMEETCRC",    "NMEETBRC",   "CONTI_R",
            "CONTI_E",    "TLM_R",      "TLM_E",      "FUNDS_R",     "FUNDS_E",     "OSRC_R",     "OSRC_E",
            "TCHSANCT",   "TCHPOSN",    "PARAPOSN",   "NTSANCT",     "NTPOSN",      "MEDINSTR1",  "MEDINSTR2",
            "MEDINSTR3",  "MEDINSTR4",  "BLDTYPE",    "BLDSTATUS",   "CLROOMS",     "CLGOOD",     "CLMAJOR",
            "CLMINOR",    "OTHROOM",    "VERANDAH",   "TOILETC",     "TOILETG",     "ELECTRICYN", "BOUNDWALL",
            "BOOKBANK",   "PGROUND",    "NUMBBOARD",  "NUMALMIRAH",  "NUMBOX",      "NUMBKINLIB", "WATER",
            "MEDCHECK",   "RAMPSYN",    "TOTCOMP",    "BLDPUCCA",    "BLDPPUCCA",   "BLDKUCCHA",  "BLDTENT",
            "CLSPUCCA",   "CLSPPUCCA",  "CLSKUCCHA",  "CLSTENT",     "ROOMSPUCCA",  "ROOMSPPUCCA", "ROOMSKUCCHA",
            "ROOMSTENT",  "ANANDCLASS"};
}

// Twelve columns for each class and sex, 8 x 2 x 12 = 192 in all. Class 1 boys run C1B_L5, C1B_5
// to C1B_14, C1B_M14, and then the girls of class 1 follow.
Cols enrolAge() {
    Cols c;
    for (int k = 1; k <= 8; ++k)
        for (const char* sex : {"B", "G"}) {
            c.push_back("C" + n(k) + sex + "_L5");
            for (int a = 5; a <= 14; ++a) c.push_back("C" + n(k) + sex + "_" + n(a));
            c.push_back("C" + n(k) + sex + "_M14");
        }
    return c;
}

// C1B<s>, C1G<s>, ... C8G<s> (or the prefix form CURNEW_1B ...).
void pairs(Cols& c, const std::string& pre, const std::string& post, bool classFirst = true) {
    // Sixteen names a call, the sexes alternating within the class: "CURNEW_" with an empty post
    // gives CURNEW_1B, CURNEW_1G, CURNEW_2B, while "C" with "FAIL" gives C1BFAIL, C1GFAIL,
    // C2BFAIL.
    for (int k = 1; k <= 8; ++k)
        for (const char* sex : {"B", "G"}) c.push_back(classFirst ? pre + n(k) + sex + post : pre + sex + post);
}

// Seven calls of pairs with 16 names each, 112 columns.
Cols enrolAge2() {
    Cols c;
    for (const char* p : {"CURNEW_", "CURTC_", "PRVNEW_", "PRVTC_"}) pairs(c, p, "");
    pairs(c, "C", "FAIL");
    // The absentee columns as the table names them (the tenth is C5GABS).
    pairs(c, "C", "ABS");
    pairs(c, "C", "READ");
    return c;
}

// 160 columns in four blocks: 8 sections, 64 counts by class, group and sex (C1GB, C1GG, C2GB), 72
// incentive columns (TEXT_AB) and the 16 examination columns, which are listed by hand.
Cols enrCentXam() {
    Cols c;
    for (int k = 1; k <= 8; ++k) c.push_back("C" + n(k) + "_SEC");
    for (const char* g : {"G", "C", "T", "O"})
        for (int k = 1; k <= 8; ++k)
            for (const char* sex : {"B", "G"}) c.push_back("C" + n(k) + g + sex);
    for (const char* p : {"TEXT_", "STATION_", "UNIFORM_", "ATTEND_", "OTH1_", "OTH2_", "OTH3_", "OTH4_", "OTH5_"})
        for (const char* s : {"AB", "AG", "CB", "CG", "TB", "TG", "OB", "OG"}) c.push_back(std::string(p) + s);
    for (const char* x : {"ENROL5B", "ENROL5G", "ENROL7B", "ENROL7G", "APPEAR5B", "APPEAR5G", "APPEAR7B", "APPEAR7G",
                          "TPASSED5B", "TPASSED5G", "TPASSED7B", "TPASSED7G", "PASSM605B", "PASSM605G", "PASSM607B",
                          "PASSM607G"})
        c.push_back(x);
    return c;
}

// 80 columns such as C1BLINDB, then 64 such as C1BMED1. The sex letter stands last in the first
// block but before MED in the second, which is why only the second can use pairs.
Cols disability() {
    Cols c;
    for (int k = 1; k <= 8; ++k)
        for (const char* d : {"BLIND", "DEAF", "ORTHO", "MENTAL", "OTH"})
            for (const char* sex : {"B", "G"}) c.push_back("C" + n(k) + d + sex);
    for (int m = 1; m <= 4; ++m) pairs(c, "C", "MED" + n(m));
    return c;
}

// The nine prefixes and eight suffixes of enrCentXam, once with P and once with UP in front
// (PTEXT_AB, UPTEXT_AB): 2 x 9 x 8 = 144 names, and CHKBIT as the last.
Cols incentives() {
    Cols c;
    for (const char* level : {"P", "UP"})
        for (const char* p : {"TEXT_", "STATION_", "UNIFORM_", "ATTEND_", "OTH1_", "OTH2_", "OTH3_", "OTH4_", "OTH5_"})
            for (const char* s : {"AB", "AG", "CB", "CG", "TB", "TG", "OB", "OG"})
                c.push_back(std::string(level) + p + s);
    c.push_back("CHKBIT");
    return c;
}

struct Table {
    const char* name;
    const char* failTitle;
};
// The inserts of a school run in this order. The names must match those olderLayoutColumns
// compares with, since an unknown name yields no columns there and the INSERT would carry only
// SCHCODE and AC_YEAR.
const Table kTables[] = {
    {"VANU2K_MASTER", "Error in Insert in Master"},         {"VANU2K_ENROLAGE", "Error in Insert in EnrolAge"},
    {"VANU2K_ENROLAGE2", "Error in Insert in EnrolAge2"},   {"VANU2K_ENRCENTXAM", "Error in Insert in Enrcentxam"},
    {"VANU2K_DISABILITY", "Error in Insert in Disability"}, {"VANU2K_INCENTIVES", "Error in Insert in Incentives"},
};

// The INSERT of one table: the school's code, name and sub-codes bound, the defaults as literals.
std::string insertSql(const std::string& table) {
    // Columns of VANU2K_MASTER whose default is 9 instead of 0. The sets are consulted for that
    // table only, so a column of the same name elsewhere would still get 0.
    static const std::set<std::string> nines = {
        "RURURB",   "SCHCAT",  "SCHTYPE",  "SCHMGT", "PPSECTION", "SCHRESI", "RESITYPE",
        "SHIFTSCH", "BLDTYPE", "BLDSTATUS", "TOILETC", "TOILETG", "ELECTRICYN", "BOUNDWALL",
        "BOOKBANK", "PGROUND", "WATER",    "MEDCHECK", "RAMPSYN"};
    static const std::set<std::string> nulls = {"PINCODE", "CLCODE", "PANCHYAT", "YEARESTD",
                                                "LOWCLASS", "HIGHCLASS", "WORKDAYS"};
    // Both lists grow together, one column and one value a turn, so their positions always match.
    // VANU2K_ENROLAGE starts "SCHCODE, AC_YEAR, C1B_L5, C1B_5" against ":tschcd, :tyear, 0, 0".
    std::string cols = "SCHCODE, AC_YEAR", vals = ":tschcd, :tyear";
    for (const std::string& c : olderLayoutColumns(table)) {
        cols += ", " + c;
        std::string v = "0";
        // The first rule that fits wins. The MEDINSTR test asks whether the name starts with that
        // word, so MEDINSTR1 to MEDINSTR4 all get '99', quoted as text where the other defaults
        // are bare numbers or NULL.
        if (table == "VANU2K_MASTER") {
            if (c == "SCHNAME") v = ":tschnm";
            else if (c == "BLKCD") v = ":blkcd";
            else if (c == "VILCODE") v = ":vilcode";
            else if (nines.count(c)) v = "9";
            else if (nulls.count(c)) v = "NULL";
            else if (c.rfind("MEDINSTR", 0) == 0) v = "'99'";
        }
        vals += ", " + v;
    }
    return "INSERT INTO " + table + " ( " + cols + " ) VALUES ( " + vals + " )";
}

} // namespace

std::vector<std::string> olderLayoutColumns(const std::string& table) {
    if (table == "VANU2K_MASTER") return masterColumns();
    if (table == "VANU2K_ENROLAGE") return enrolAge();
    if (table == "VANU2K_ENROLAGE2") return enrolAge2();
    if (table == "VANU2K_ENRCENTXAM") return enrCentXam();
    if (table == "VANU2K_DISABILITY") return disability();
    if (table == "VANU2K_INCENTIVES") return incentives();
    return {};
}

int insertSchoolDefaults(rt::Transaction& t) {
    rt::dialogs().setBusy(true);
    std::vector<rt::Value> year;
    t.selectInto("Select InitYear From Vanu2k_District ", {}, year);
    if (t.SQLCode != 0) {
        rt::messageBox("Error in Declaring A School Cursor", t.SQLErrText);
        return 0;
    }
    std::string tyear = year.empty() ? std::string() : year[0].text();
    rt::Cursor sch_cur(t, "SELECT SCHCODE ,SCHNAME FROM VANU2K_SCHOOL ");
    sch_cur.open();
    if (t.SQLCode != 0) {
        rt::messageBox("Error in Opening School Cursor", t.SQLErrText);
        return 0;
    }
    std::vector<rt::Value> row;
    // The inserts in the body overwrite SQLCode, but the next fetch sets it again before the loop
    // tests it, so a failed INSERT does not end the loop by itself.
    for (sch_cur.fetch(row); t.SQLCode == 0; sch_cur.fetch(row)) {
        std::string tschcd = row.size() > 0 ? row[0].text() : "", tschnm = row.size() > 1 ? row[1].text() : "";
        bool rvalue = true;
        for (const Table& tb : kTables) {
            // The list must hold as many values as the statement has placeholders, in the same
            // order: two for five of the tables, five for VANU2K_MASTER, whose last two are cut
            // from the school code.
            std::vector<rt::Value> in = {rt::Value(tschcd), rt::Value(tyear)};
            if (std::string(tb.name) == "VANU2K_MASTER")
                in = {rt::Value(tschcd), rt::Value(tyear), rt::Value(tschnm), rt::Value(rt::mid(tschcd, 1, 2)),
                      rt::Value(rt::mid(tschcd, 1, 5))};
            t.execute(insertSql(tb.name), in);
            // A failure does not skip the school's remaining tables. With two failed inserts the
            // operator sees two boxes, then one question.
            if (t.SQLCode != 0) {
                rt::messageBox(tb.failTitle, t.SQLErrText);
                rvalue = false;
            }
        }
        if (!rvalue) {
            int answer = rt::messageBox("Error in Inserting School: \"" + tschnm + "\"",
                                        t.SQLErrText + "\rDo you want to continue ?", rt::Icon::Question,
                                        rt::Buttons::YesNo, 2);
            // Going on keeps the rows of this school that did succeed; they are committed with the
            // rest.
            if (answer != 1) return 0;
        }
    }
    sch_cur.close();
    t.commit();
    return 1;
}

} // namespace console
