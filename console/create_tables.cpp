/*
 * Adds newer tables, and newer columns and types of existing tables, to the database behind a
 * connected transaction. Small builder functions return each statement as text, looping over name
 * parts where the columns are regular, and Creation runs them one by one and sorts the failures. A
 * rerun is expected: a statement whose change is there already counts as no failure. Both public
 * steps share only the transaction, whose fault stops the statements after it. createTables runs
 * the two in order and returns the failures as a list, which creationFailureLines turns into text
 * for a log.
 */
#include "create_tables.h"

#include <string>
#include <vector>

#include "runtime/core/builtins.h"

namespace console {
namespace {

// "a, b, c" from the definitions.
std::string joined(const std::vector<std::string>& defs) {
    std::string s;
    // The separator goes in only once s holds text, so there is no leading or trailing comma; an
    // empty list gives "".
    for (const auto& d : defs) s += (s.empty() ? "" : ", ") + d;
    return s;
}

// The statement failed because its change is there already: the table, or one of its columns.
bool alreadyThere(const rt::Transaction& t) { return t.lastFailure() == rt::Fault::AlreadyThere; }

// An ALTER failed because the file has no such table to change.
bool noTableToAlter(const rt::Transaction& t, const std::string& sql) {
    // Trimmed first because several ALTER texts here begin with a blank; rfind from position 0 is
    // a prefix test. A CREATE that fails with MissingObject therefore gives false.
    return rt::lower(rt::trim(sql)).rfind("alter table", 0) == 0 && t.lastFailure() == rt::Fault::MissingObject;
}

// "Create Table Korel_Population_All", "Alter Table KOREL_MDM": the statement's first three words.
std::string stepOf(const std::string& sql) {
    std::string out;
    size_t i = 0;
    for (int words = 0; words < 3; ++words) {
        i = sql.find_first_not_of(" \t", i);
        if (i == std::string::npos) break;
        // An opening bracket also ends a word, so a name written right against its column list
        // would still come out alone.
        size_t e = sql.find_first_of(" \t(", i);
        out += (out.empty() ? "" : " ") + sql.substr(i, e == std::string::npos ? std::string::npos : e - i);
        // At the end of the text i becomes npos, the next search finds nothing and the loop stops,
        // so a shorter statement gives fewer than three words.
        i = e;
    }
    return out;
}

// Runs the statements of a creation, keeping the failures that matter. Once the connection has a
// fault (lost, or its file held by another program) nothing more is tried: every statement would
// fail the same way, each after its wait.
class Creation {
public:
    // Keeps the transaction by reference and the list by pointer, so both must outlive this
    // object. A null list means failures are dropped.
    Creation(rt::Transaction& t, std::vector<CreationFailure>* failures) : t_(t), failures_(failures) {}

    // Common rule: the CREATE, then its synonym only when the CREATE succeeded.
    void create(const std::string& sql, const std::string& synonym) {
        // A table that is there already makes run return false too, so a rerun does not try its
        // synonym again.
        if (run(sql)) run(synonym, true);
    }
    // One statement; true when it succeeded. A failure whose change is there already is passed
    // over; so is a refused synonym (an engine may have none), unless the connection failed.
    bool run(const std::string& sql, bool synonym = false) {
        // A statement skipped here adds no entry to the list; only the one that met the fault is
        // recorded.
        if (t_.fault() != rt::Fault::None) return false;
        t_.executeImmediate(sql);
        if (t_.SQLCode == 0) return true;
        // The fault is tested first so that a lost connection is reported even when it struck
        // during a synonym.
        bool passedOver = t_.fault() == rt::Fault::None && (alreadyThere(t_) || synonym);
        // The reason and the failure kind belong to the last statement, so they are read before
        // another one runs. A synonym's step reads "Create Public Synonym", without its name.
        if (!passedOver && failures_) failures_->push_back({stepOf(sql), t_.SQLErrText, noTableToAlter(t_, sql)});
        return false;
    }

private:
    rt::Transaction& t_;
    std::vector<CreationFailure>* failures_;
};

// Ends with a comma and a blank, so a further column or constraint must follow it.
std::string keyColumns() { return "SCHCD CHAR(11) NOT NULL, AC_YEAR CHAR(7) NOT NULL, "; }

std::string populationAll() {
    std::vector<std::string> defs = {"BVHCode CHAR(11) NOT NULL", "Ac_Year CHAR(7) NOT NULL",
                                     "CodeId Numeric(1) NOT NULL"};
    // Six groups by four suffixes give 24 columns, from Tot610B to Min_1113G.
    for (const char* group : {"Tot", "SC", "ST", "OBC", "GEN", "Min_"}) {
        for (const char* age : {"610B", "610G", "1113B", "1113G"}) {
            std::string c = std::string(group) + age;
            std::string d = c + " Numeric(9) DEFAULT 0";
            // Wrapped in std::string to compare the text, not the pointers. Tot610B gets "Check (
            // Tot610B >= 0 )"; the four Min_ columns accept negative numbers.
            if (std::string(group) != "Min_") d += " Check ( " + c + " >= 0 )";
            defs.push_back(d);
        }
    }
    defs.push_back("CONSTRAINT Pk_Korel_Population_All PRIMARY KEY (BVHCode, Ac_Year, CodeId)");
    return "Create Table Korel_Population_All ( " + joined(defs) + " )";
}

std::string repeatersCasteColumns() {
    std::vector<std::string> defs;
    // 2 x 12 x 2 gives 48 columns in the order C1BSC, C1GSC, C2BSC and so on to C12GST.
    for (const char* caste : {"SC", "ST"})
        for (int c = 1; c <= 12; ++c)
            for (const char* sex : {"B", "G"})
                defs.push_back("C" + std::to_string(c) + sex + caste + " Numeric(3) DEFAULT 0");
    return " Alter Table Korel_Repeaters912 " + std::string(" Add ( ") + joined(defs) + " )";
}

std::string txtBkTleSports() {
    std::vector<std::string> defs = {"ITEMID Numeric(2,0) DEFAULT 1 NOT NULL"};
    // Adds C1 to C12, each 2 when an insert leaves it out.
    for (int c = 1; c <= 12; ++c) defs.push_back("C" + std::to_string(c) + " Numeric(1,0) DEFAULT 2");
    defs.push_back("CONSTRAINT pk_KOREL_tlesports PRIMARY KEY (SCHCD, AC_YEAR, ITEMID)");
    return "CREATE TABLE KOREL_TXTBKTLESPORTS ( " + keyColumns() + joined(defs) + " )";
}

std::string cwsnFacility() {
    return "CREATE TABLE KOREL_CWSNFACILITY ( " + keyColumns() +
           "ITEMID Numeric(2,0) NOT NULL, TOT_B Numeric(5,0) DEFAULT 0, TOT_G Numeric(5,0) DEFAULT 0, "
           "CONSTRAINT pk_KOREL_cwsnfacility PRIMARY KEY (SCHCD, AC_YEAR, ITEMID) )";
}

std::string newAdmGrd1() {
    std::vector<std::string> defs;
    for (const char* c : {"Age4", "Age5", "Age6", "Age7", "Age8", "TOT", "SAMESCH", "OTHERSCH", "ECCE"})
        for (const char* sex : {"_B", "_G"}) defs.push_back(std::string(c) + sex + " Numeric(4,0) DEFAULT 0");
    // No ITEMID in this key, so the table holds at most one row for a school code and year.
    defs.push_back("CONSTRAINT pk_KOREL_newadmgrd1 PRIMARY KEY (SCHCD, AC_YEAR)");
    return "CREATE TABLE KOREL_NEWADMGRD1 ( " + keyColumns() + joined(defs) + " )";
}

std::string rteInfo() {
    // Columns that share one type and default, so a new column joins a matching group or gets its
    // own.
    struct Cols {
        std::vector<const char*> names;
        const char* type;
        const char* def; // nullptr: no default
    };
    const Cols cols[] = {
        {{"WORKDAYS_PR", "WORKDAYS_UPR"}, "Numeric(3,0)", "0"},
        {{"SCHHRSCHILD_PR", "SCHHRSCHILD_UPR", "SCHHRSTCH_PR", "SCHHRSTCH_UPR"}, "Numeric(2,0)", "0"},
        {{"CCE_YN", "PCR_MAINTAINED", "PCR_SHARED"}, "Numeric(1,0)", "2"},
        {{"WSEC25P_APPLIED", "WSEC25P_ENROLLED"}, "Numeric(4,0)", "0"},
        {{"AIDRECD"}, "Numeric(3,0)", "0"},
        {{"STUADMITTED"}, "Numeric(4,0)", "0"},
        {{"SMC_YN"}, "Numeric(1,0)", "2"},
        {{"SMCMEM_M", "SMCMEM_F", "SMSPARENTS_M", "SMSPARENTS_F", "SMCNOMLOCAL_M", "SMCNOMLOCAL_F", "SMCMEETINGS"},
         "Numeric(3,0)", "0"},
        {{"SMCSDP_YN", "SMSCHILDREC_YN", "SMCBANKAC_YN"}, "Numeric(1,0)", "2"},
        {{"SMCBANK", "SMCBANKBRANCH"}, "VARCHAR(75)", nullptr},
        {{"SMCACNO", "IFSCCode"}, "VARCHAR(20)", nullptr},
        {{"SPLTRG_CY_ENROLLED_B", "SPLTRG_CY_ENROLLED_G", "SPLTRG_CY_PROVIDED_B", "SPLTRG_CY_PROVIDED_G",
          "SPLTRG_PY_ENROLLED_B", "SPLTRG_PY_ENROLLED_G", "SPLTRG_PY_PROVIDED_B", "SPLTRG_PY_PROVIDED_G"},
         "Numeric(4,0)", "0"},
        {{"SPLTRG_BY"}, "Numeric(2,0)", "1"},
        {{"SPLTRG_PLACE"}, "Numeric(1,0)", "2"},
        {{"SPLTRG_TYPE"}, "Numeric(1,0)", "1"},
        {{"SPLTRG_TOTEV", "SPLTRG_EVTRND"}, "Numeric(3,0)", "0"},
        {{"SPLTRG_MATERIAL_YN", "TXTBKRECD_YN"}, "Numeric(1,0)", "2"},
        {{"TXTBKMNTH"}, "Numeric(2,0)", "1"},
        {{"TXTBKYEAR"}, "Numeric(4,0)", nullptr},
        {{"ACSTARTMNTH"}, "Numeric(2,0)", "4"},
    };
    std::vector<std::string> defs;
    // Gives "WORKDAYS_PR Numeric(3,0) DEFAULT 0", but "SMCBANK VARCHAR(75)" where def is null;
    // such a column stays NULL when an insert omits it.
    for (const auto& g : cols)
        for (const char* n : g.names)
            defs.push_back(std::string(n) + " " + g.type + (g.def ? std::string(" DEFAULT ") + g.def : ""));
    defs.push_back("CONSTRAINT pk_KOREL_rteinfo PRIMARY KEY (SCHCD, AC_YEAR)");
    return "CREATE TABLE KOREL_RTEINFO ( " + keyColumns() + joined(defs) + " )";
}

std::string suppVarEntry() {
    return "Create Table KOREL_SuppVarEntry ( " + keyColumns() +
           "VarId Numeric(3,0) NOT NULL, VarValue VARCHAR(50), "
           "CONSTRAINT pk_KOREL_SuppVarEntry PRIMARY KEY (SCHCD, Ac_Year, VarId) )";
}

// The synonym has the table's own name. Its letter case may differ from the CREATE's because
// unquoted SQL names ignore case.
std::string synonym2010(const std::string& name) {
    return " Create Public Synonym " + name + " For " + name;
}

std::string mdmColumns() {
    return " ALTER TABLE KOREL_MDM ADD ( COOK_M Numeric(2,0) DEFAULT 0, COOK_F Numeric(2,0) DEFAULT 0, "
           "MEALSERVED Numeric(7,0) DEFAULT 0, INSPECT_SO Numeric(3,0) DEFAULT 0, INSPECT_CM Numeric(3,0) DEFAULT 0 )";
}

std::string bldEqp09Columns() {
    std::vector<std::string> defs;
    for (const char* c : {"NEWSPAPER_YN", "LAND4PGROUND_YN", "HANDRAILS", "CAMPUSPLAN_YN"})
        defs.push_back(std::string(c) + " Numeric(1,0) DEFAULT 2");
    for (const char* c : {"ToiletD", "TOILETD_FUNC"}) defs.push_back(std::string(c) + " Numeric(3,0) DEFAULT 0");
    return " Alter Table KOREL_BldEqp09 Add( " + joined(defs) + " )";
}

std::string master09Columns() {
    std::vector<std::string> defs;
    for (const char* c : {"LATDEG", "LATMIN", "LATSEC", "LONDEG", "LONMIN", "LONSEC"})
        defs.push_back(std::string(c) + " Numeric(2,0) DEFAULT 0");
    defs.push_back("APPROACHBYROAD Numeric(1,0) DEFAULT 1");
    for (const char* c : {"YEARRECOG", "YEARUPGRD"}) defs.push_back(std::string(c) + " Numeric(4,0) DEFAULT 0");
    defs.push_back("CWSNSCH_YN Numeric(1,0) DEFAULT 2");
    for (const char* c : {"VISITSRTCWSN", "TCHREGU_UPR", "TCHPARA_UPR", "TCHPART_UPR", "TCHSANCT_PR", "PARASANCT_PR"})
        defs.push_back(std::string(c) + " Numeric(3,0) DEFAULT 0");
    return " Alter Table KOREL_Master09 Add ( " + joined(defs) + " )";
}

std::string attendance09Types() {
    // Each column carries its own MODIFY: two fixed ones and c1_b to c12_g make 26 clauses.
    std::vector<std::string> clauses = {"MODIFY cpp_b numeric(6,0)", "MODIFY cpp_g numeric(6,0)"};
    for (int c = 1; c <= 12; ++c)
        for (const char* sex : {"_b", "_g"})
            clauses.push_back("MODIFY c" + std::to_string(c) + sex + " numeric(6,0)");
    return " ALTER TABLE KOREL_ATTENDANCE09 " + joined(clauses);
}

} // namespace

void createTablesNew(rt::Transaction& t, std::vector<CreationFailure>* failures) {
    Creation c(t, failures);
    c.create(populationAll(), " CREATE PUBLIC SYNONYM KOREL_POPULATION_All FOR KOREL_POPULATION_All ");
    c.run(repeatersCasteColumns());
}

void createTables2010(rt::Transaction& t, const std::function<void()>& afterGroup,
                      std::vector<CreationFailure>* failures) {
    Creation c(t, failures);
    // Called after each of the ten groups, whether its statements succeeded, failed or were
    // skipped after a fault. The test is needed because calling an empty std::function throws.
    auto done = [&] {
        if (afterGroup) afterGroup();
    };
    c.create(txtBkTleSports(), synonym2010("KOREL_TxtBkTleSports"));
    done();
    c.create(cwsnFacility(), synonym2010("KOREL_CWSNFacility"));
    done();
    c.create(newAdmGrd1(), synonym2010("KOREL_NEWADMGRD1"));
    done();
    c.create(rteInfo(), synonym2010("KOREL_RTEInfo"));
    done();
    c.create(suppVarEntry(), synonym2010("KOREL_SuppVarEntry"));
    done();
    c.run(mdmColumns());
    done();
    c.run(" Alter Table KOREL_BldEqp Modify BookInLib Numeric( 6, 0 ) ");
    done();
    c.run(bldEqp09Columns());
    done();
    c.run(master09Columns());
    done();
    c.run(attendance09Types());
    done();
}

std::vector<CreationFailure> createTables(rt::Transaction& t) {
    std::vector<CreationFailure> failures;
    createTablesNew(t, &failures);
    // The second step gets an empty callback, since nobody follows the progress here.
    if (t.fault() == rt::Fault::None) createTables2010(t, {}, &failures);
    // The list is also empty when the transaction already had a fault before the call, as no
    // statement was tried; t.fault() tells that case from success.
    return failures;
}

std::vector<std::string> creationFailureLines(const CreationFailure& f) {
    // Two lines, for example "Error in creating tables : Alter Table KOREL_MDM" and then the
    // reason, indented by a tab.
    return {"Error in creating tables : " + f.step, "\t" + rt::oneLine(f.reason)};
}

} // namespace console
