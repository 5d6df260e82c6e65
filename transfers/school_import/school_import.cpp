/*
 * Builds the two stage lists that copy school data from the intermediate database to the state's
 * server, and hands them to the stage runner. Both come from the same rows and differ in status
 * texts and in the family of definitions they start. Rows are matched to the school tables by
 * index alone, so a row added, removed or moved here needs the same change there. Each list is
 * built on first use and then kept, while the year is read from the console in each run.
 */
#include "school_import.h"

#include <array>

#include "transfers/stages/school_tables.h"

namespace school_import {
namespace {

using stages::Stage;
using stages::Transfer;

struct Row {
    // Differs from the plain text in the first seven rows, the code tables; from the Cycle row on
    // the two are the same.
    std::string_view staged;    // status text of the `_fromdb_m` event, without its counter
    std::string_view plain;     // status text of the `_fromdb` event
    // With "SchCd", rows whose school code is null are left out of the total on show, though not
    // out of the copy.
    std::string_view counted;   // "*" or "SchCd"
    std::string_view errorLine;
    // Decides whether a failure here may reveal the grid of refused rows. A false row, such as
    // Cycle, still refreshes a grid that an earlier stage revealed.
    bool errorRowsCheck;
};

// One row per school table, in stage order (the tables are stages::kSchoolTables).
constexpr std::array<Row, 26> kRows{{
    {"Appending District codes", "downloading District codes", "*", "Error in Appending District codes", true},
    {"Appending Block codes", "downloading Block codes", "*", "Error in Appending Block codes", true},
    {"Appending village codes", "downloading village codes", "*", "Error in Appending village codes", true},
    {"Appending cluster codes", "downloading cluster codes", "*", "Error in Appending cluster codes", true},
    {"Appending school codes", "downloading school codes", "SchCd", "Error in Appending school codes", true},
    {"Appending habitation codes", "downloading habitation codes", "*", "Error in Appending habitation codes", true},
    {"Appending panchayat codes", "downloading panchayat codes", "*", "Error in Appending panchayat codes", true},
    {"Importing Cycle data", "Importing Cycle data", "*", "Error in Importing Cycle data", false},
    {"Importing Key variables data", "Importing Key variables data", "SchCd", "Error in Importing Key variables data",
     true},
    {"Importing Master data", "Importing Master data", "SchCd", "Error in Importing Master data", true},
    {"Importing Building Equipment data", "Importing Building Equipment data", "SchCd",
     "Error in Importing building equipment data", false},
    {"Importing Teachers data", "Importing Teachers data", "SchCd", "Error in Importing teachers data", true},
    {"Importing Enrolment data", "Importing Enrolment data", "SchCd", "Error in Importing enrolment data", true},
    {"Importing Total Enrolment data", "Importing Total Enrolment data", "SchCd",
     "Error in Importing total enrolment data", true},
    {"Importing Enrolment by medium of instruction data", "Importing Enrolment by medium of instruction data", "SchCd",
     "Error in Importing Enrolment by medium of instruction data", true},
    {"Importing Examination result data", "Importing Examination result data", "SchCd",
     "Error in Importing examination result data", true},
    {"Importing Enrolment by Age data", "Importing Enrolment by Age data", "SchCd", "Error in Importing enrolage data",
     true},
    {"Importing New Addmission data", "Importing New Addmission data", "SchCd",
     "Error in Importing New addmission data", true},
    {"Importing Repeaters data", "Importing Repeaters data", "SchCd", "Error in Importing repeaters data", true},
    {"Importing Disability data", "Importing Disability data", "SchCd", "Error in Importing disability data", true},
    {"Importing Total Disability data", "Importing Total Disability data", "SchCd",
     "Error in Importing total disability data", true},
    {"Importing Primary Incentives data", "Importing Primary Incentives data", "SchCd",
     "Error in Importing primary incentives data", true},
    {"Importing Total Primary Incentives data", "Importing Total Primary Incentives data", "SchCd",
     "Error in Importing total primary incentives data", true},
    {"Importing Upper Primary Incentives data", "Importing Upper Primary Incentives data", "SchCd",
     "Error in Importing upper primary incentives data", true},
    {"Importing Total Upper Primary Incentives data", "Importing Total Upper Primary Incentives data", "SchCd",
     "Error in Importing total upper primary incentives data", true},
    {"Importing Population data", "Importing Population data", "*", "Error in Importing population data", true},
}};

// For i = 4, staged gives "Appending school codes 5/26" with p_zup_school_codes_fromdb_m, and
// plain gives "downloading school codes" with p_zup_school_codes_fromdb.
Transfer make(bool staged) {
    Transfer t;
    // Makes the intermediate database the source and the state's server the destination.
    t.toIntermediate = false;
    t.database = "\\Korel\\T4RXport\\T4RXport.Db";
    t.connecting = "Connecting to source database...";
    t.connectFailure = "Unable to connect to source database.  Terminating download data process.";
    // The trailing space is needed, as the runner appends "for year" and the year directly. Any
    // answer but Yes ends the run before it connects, so nothing is copied.
    t.question = "Are you sure to import school data ";
    t.completion = "Importing of school data for year '";
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& r = kRows[i];
        const stages::SchoolTable& tab = stages::kSchoolTables[i];
        Stage s;
        s.status = staged ? std::string(r.staged) + " " + std::to_string(i + 1) + "/26" : std::string(r.plain);
        // The count runs on the source, here the intermediate database. A count that fails leaves
        // the old total on show and the stage still copies.
        s.count = stages::countStatement(tab.table, r.counted, !tab.codes);
        // The family has to match a registered set of definitions, since the runner starts the
        // stage by this name.
        s.pipeline = stages::schoolPipeline(tab, staged ? "_fromdb_m" : "_fromdb");
        s.errorLine = std::string(r.errorLine);
        s.errorRowsCheck = r.errorRowsCheck;
        t.stages.push_back(std::move(s));
    }
    return t;
}

} // namespace

// Stays alive after the call, so the reference can be handed to the runner without a copy.
const Transfer& stagedImport() {
    static const Transfer t = make(true);
    return t;
}

const Transfer& plainImport() {
    static const Transfer t = make(false);
    return t;
}

// Stages run in list order, code tables before yearly data, and a failed stage does not undo those
// before it.
void ue_download_school_data_fromdb_m(console::ConsolePort& console) { stages::runTransfer(stagedImport(), console); }
void ue_download_school_data_fromdb(console::ConsolePort& console) { stages::runTransfer(plainImport(), console); }

} // namespace school_import
