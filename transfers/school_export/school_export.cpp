/*
 * Builds three fixed stage lists that copy school data out to the intermediate database, and hands
 * them to the stage runner. A stage joins one row of texts and flags with the school table at the
 * same index, so both arrays have to keep the same order. A list is built on the first call that
 * asks for it and then kept for the life of the program. The year, and the format that chooses
 * between definitions in the longest list, are read from the console during the run, so a kept
 * list stays valid when they change.
 */
#include "school_export.h"

#include <array>

#include "transfers/stages/school_tables.h"

namespace school_export {
namespace {

using stages::Stage;
using stages::Transfer;

// What the stages of every school export share.
struct Row {
    std::string_view caption;   // the status text without its counter
    // A column name counts just the rows where that column is not null. The number feeds the total
    // on show and does not limit what is copied.
    std::string_view counted;   // "*" or "SchCd"
    std::string_view errorLine;
    // When true, a failure of this stage reveals the grid of refused rows if it holds any. When
    // false, the grid is only refreshed, and only if an earlier stage of the run revealed it.
    bool errorRowsCheck;
    // False keeps the stage on its one definition whatever the format.
    bool newFormatPair;         // the 33-stage export starts the 2006-format definition when newdcf
};

// One row per school table, in stage order (the tables are stages::kSchoolTables).
constexpr std::array<Row, 26> kRows{{
    {"Uploading District codes", "*", "Error in uploading district codes", true, true},
    {"Uploading Block codes", "*", "Error in uploading block codes", true, true},
    {"Uploading Village codes", "*", "Error in uploading village codes", true, true},
    {"Uploading Cluster codes", "*", "Error in uploading cluster codes", true, true},
    {"Uploading School codes", "*", "Error in uploading school codes", true, true},
    {"Uploading Habitation codes", "*", "Error in uploading habitation codes", true, false},
    {"Uploading Panchayat codes", "*", "Error in uploading panchayat codes", true, true},
    {"uploading Cycle data", "*", "Error in uploading Cycle data", false, false},
    {"uploading Key variables data", "SchCd", "Error in uploading Key variables data", true, true},
    {"uploading Master data", "SchCd", "Error in uploading Master data", true, true},
    {"uploading Building Equipment data", "SchCd", "Error in uploading building equipment data", false, true},
    {"uploading Teachers data", "SchCd", "Error in uploading teachers data", true, true},
    {"uploading Enrolment data", "SchCd", "Error in uploading enrolment data", true, true},
    {"uploading Total Enrolment data", "SchCd", "Error in uploading total enrolment data", true, false},
    {"uploading Enrolment by medium of instruction data", "SchCd",
     "Error in uploading Enrolment by medium of instruction data", true, false},
    {"uploading Examination result data", "SchCd", "Error in uploading examination result data", true, false},
    {"uploading Enrolment by Age data", "SchCd", "Error in uploading enrolage data", true, false},
    {"uploading New Addmission data", "SchCd", "Error in uploading New addmission data", true, false},
    {"uploading Repeaters data", "SchCd", "Error in uploading repeaters data", true, false},
    {"uploading Disability data", "SchCd", "Error in uploading disability data", true, false},
    {"uploading Total Disability data", "SchCd", "Error in uploading total disability data", true, false},
    {"uploading Primary Incentives data", "SchCd", "Error in uploading primary incentives data", true, false},
    {"uploading Total Primary Incentives data", "SchCd", "Error in uploading total primary incentives data", true,
     false},
    {"uploading Upper Primary Incentives data", "SchCd", "Error in uploading upper primary incentives data", true,
     false},
    {"uploading Total Upper Primary Incentives data", "SchCd",
     "Error in uploading total upper primary incentives data", true, false},
    {"uploading Population data", "*", "Error in uploading population data", true, false},
}};

// The stages of classes 9 to 12 in the 33-stage export; each follows the stage of its number and
// always starts its 2006-format definition.
struct AddedRow {
    // Counts from 1, as the captions do: 13 puts the row behind kRows[12], the enrolment stage,
    // and labels it 13A.
    int after;                  // the stage it follows
    std::string_view table;
    std::string_view caption;
    std::string_view errorLine;
    // The whole definition name, so neither family nor format alters it.
    std::string_view pipeline;
};

constexpr std::array<AddedRow, 7> kAdded{{
    {13, "Korel_Enrolment912", "uploading Enrolment (9-12) data", "Error in uploading enrolment(9-12) data",
     "p_zup_enrolment912_data_todb_m_2k6"},
    {15, "Korel_EnrMedInstr912", "uploading Enrolment by medium of instruction (9-12) data",
     "Error in uploading Enrolment by medium of instruction (9-12) data", "p_zup_enrmedinstr912_data_todb_m_2k6"},
    {16, "Korel_ExamResult912", "uploading Examination result (9-12) data",
     "Error in uploading examination result (9-12) data", "p_zup_examresult912_data_todb_m_2k6"},
    {17, "Korel_EnrolAge912", "uploading Enrolment by Age (9-12) data", "Error in uploading enrolage (9-12) data",
     "p_zup_enrolage912_data_todb_m_2k6"},
    {18, "Korel_NewAdd912", "uploading New Addmission (9-12) data", "Error in uploading New addmission (9-12) data",
     "p_zup_newadd912_data_todb_m_2k6"},
    {19, "Korel_Repeaters912", "uploading Repeaters (9-12) data", "Error in uploading repeaters (9-12) data",
     "p_zup_repeaters912_data_todb_m_2k6"},
    {20, "Korel_Disability912", "uploading Disability (9-12) data", "Error in uploading disability (9-12) data",
     "p_zup_disability912_data_todb_m_2k6"},
}};

// The total stays 26 in the 33-stage export too, because an added stage borrows a number and a
// letter: "13A" gives " 13A/26".
std::string counter(std::string_view label) { return " " + std::string(label) + "/26"; }

// For i = 10 with the counter and "_todb_m", the status is "uploading Building Equipment data
// 11/26", the count is "Select Count ( SchCd ) From Korel_BldEqp Where Ac_Year = :gyear" and the
// definition is p_zup_bldeqp_data_todb_m. i has to be below 26, as neither index is checked.
Stage stageOf(size_t i, bool withCounter, std::string_view family) {
    const Row& r = kRows[i];
    const stages::SchoolTable& t = stages::kSchoolTables[i];
    Stage s;
    s.status = std::string(r.caption) + (withCounter ? counter(std::to_string(i + 1)) : "");
    // Code tables get no year condition. The runner passes the year to the count only when it
    // finds :gyear in this text.
    s.count = stages::countStatement(t.table, r.counted, !t.codes);
    s.pipeline = stages::schoolPipeline(t, family);
    s.errorLine = std::string(r.errorLine);
    s.errorRowsCheck = r.errorRowsCheck;
    return s;
}

Transfer frame() {
    Transfer t;
    // Makes the state's server the source and the intermediate database the destination; false
    // swaps them.
    t.toIntermediate = true;
    t.database = "\\T4RXport\\T4RXport\\T4RXport.Db";
    t.connecting = "Connecting to destination database...";
    t.connectFailure = "Unable to connect to Destination database.  Terminating upload data process.";
    // Ends in an open quote because the runner appends the year and the closing quote, then the
    // outcome.
    t.completion = "uploading of school data for year '";
    return t;
}

Transfer make26(bool withCounter, std::string_view family) {
    Transfer t = frame();
    for (size_t i = 0; i < kRows.size(); ++i) t.stages.push_back(stageOf(i, withCounter, family));
    return t;
}

Transfer make33() {
    Transfer t = frame();
    for (size_t i = 0; i < kRows.size(); ++i) {
        Stage s = stageOf(i, true, "_todb_m");
        // Has to come before the move below, which empties s. Stage 1 gets
        // p_zup_district_codes_todb_m_2k6 beside the name without the ending. The runner falls
        // back to s.pipeline when no format is chosen on the console or when this field is empty.
        if (kRows[i].newFormatPair) s.pipelineNewFormat = s.pipeline + "_2k6";
        t.stages.push_back(std::move(s));
        for (const AddedRow& a : kAdded) {
            // i counts from 0 and after from 1. Adding inside this loop makes 13A run directly
            // after 13 and before 14.
            if (a.after != static_cast<int>(i + 1)) continue;
            Stage x;
            x.status = std::string(a.caption) + counter(std::to_string(a.after) + "A");
            x.count = stages::countStatement(a.table, "SchCd", true);
            // 13A with the older format names no definition of its own; it starts the one definition
            // of its table too, as 15A to 20A do.
            x.pipeline = std::string(a.pipeline);
            x.errorLine = std::string(a.errorLine);
            t.stages.push_back(std::move(x));
        }
    }
    return t;
}

} // namespace

// Callers get a reference, so the list is a static that outlives any run; it is built once.
const Transfer& stagedExport() {
    static const Transfer t = make26(true, "_todb_m");
    return t;
}

const Transfer& plainExport() {
    static const Transfer t = make26(false, "_todb");
    return t;
}

const Transfer& export33() {
    static const Transfer t = make33();
    return t;
}

// A failed stage does not end the run: the runner goes on to the next one. Once a connection has
// faulted, it reports the remaining stages as not started.
void ue_upload_school_data_todb_m(console::ConsolePort& console) { stages::runTransfer(stagedExport(), console); }
void ue_upload_school_data_todb(console::ConsolePort& console) { stages::runTransfer(plainExport(), console); }
void ue_upload_school_data_todb_m_2k6(console::ConsolePort& console) { stages::runTransfer(export33(), console); }

} // namespace school_export
