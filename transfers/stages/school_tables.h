#pragma once
// The 26 school tables of the release 1.2 layout that the fixed-stage school transfers copy, in
// stage order, and the names of the definitions that copy them. Pure data and functions, any thread.
#include <array>
#include <string>
#include <string_view>

#include "runtime/pipeline/definition.h"

namespace stages {

struct SchoolTable {
    std::string_view table; // as the count statements spell it (Korel_BldEqp)
    bool codes;             // a code table: counted whole; else a yearly table, counted for the year
};

inline constexpr std::array<SchoolTable, 26> kSchoolTables{{
    {"Korel_District", true},     {"Korel_Block", true},         {"Korel_Village", true},
    {"Korel_Cluster", true},      {"Korel_School", true},        {"Korel_Habitation", true},
    {"Korel_Panchayat", true},    {"Korel_Cycle", false},        {"Korel_KeyVar", false},
    {"Korel_Master", false},      {"Korel_BldEqp", false},       {"Korel_Teacher", false},
    {"Korel_Enrolment", false},   {"Korel_TotEnrolment", false}, {"Korel_EnrMedInstr", false},
    {"Korel_ExamResult", false},  {"Korel_EnrolAge", false},     {"Korel_NewAdd", false},
    {"Korel_Repeaters", false},   {"Korel_Disability", false},   {"Korel_TotDisability", false},
    {"Korel_PIncentives", false}, {"Korel_TotPIncentives", false}, {"Korel_UIncentives", false},
    {"Korel_TotUIncentives", false}, {"Korel_Population", false},
}};

// "p_zup_" + the table's name without "Korel_" in lower case + "_codes" or "_data" + family
// ("_todb_m", "_todb", "_fromdb_m", "_fromdb"): p_zup_bldeqp_data_todb_m.
std::string schoolPipeline(const SchoolTable& t, std::string_view family);

// A code-table definition of the fixed-stage transfers made to copy every code of the table (of
// the district, when one is given), whatever year introduced it, as the stages count them: d
// without its condition on INITYEAR. The year stays its first argument.
void copyEveryYear(rt::pipe::Definition& d);

} // namespace stages
