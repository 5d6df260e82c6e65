/*
 * Empties the listed tables by sending one statement per suffix through a single StatementRun, in
 * the order of the list. The run counts failures and decides at its end whether to commit, so the
 * loop here tests nothing.
 */
#include "truncate_tables.h"

namespace refresh {

const std::vector<std::string>& truncateSuffixes() {
    static const std::vector<std::string> s{
        "District",     "Block",          "Village",     "Cluster",        "School",         "City",
        "Municipality", "Constituency",   "EduBlock",    "Habitation",     "Panchayat",      "KeyVar",
        "Master",       "BldEqp",         "Teacher",     "Enrolment",      "Enrolment912",   "EnrolAge",
        "EnrolAge912",  "NewAdd",         "NewAdd912",   "PIncentives",    "PIncentives912", "EnrolAge2",
        "EnrMedinstr",  "EnrMedinstr912", "ExamResult",  "ExamResult912",  "Repeaters",      "Repeaters912",
        "Disability",   "Disability912",  "TotEnrolment", "TotDisability", "TotPIncentives", "TotUIncentives",
        "UIncentives",  "UIncentives912", "Population",  "Population_2k6", "Dropout",        "NvrEnrolled",
        "VilMaster",    "VilHHld",        "VilNFE",      "VilPPF",         "VilInst"};
    return s;
}

Outcome truncateTables(rt::Transaction& t, RefreshPort& port) {
    // In each pair the first text is for a count of one, the second for larger counts.
    static const steps::CountWords words{{"# table could not be emptied.", "# tables could not be emptied."},
                                         {"# table was not tried.", "# tables were not tried."}};
    StatementRun run(t, port);
    for (const std::string& suffix : truncateSuffixes()) {
        port.setStatus("Refreshing Table \"Korel_" + suffix + "\"");
        run.run("Truncate Table Korel_" + suffix);
    }
    // With 2 of the 47 failing, the other 45 are committed and successLine is left out; with all
    // 47 failing, everything is rolled back.
    return run.finish("Database Successfully Refreshed.", "Database Not Refreshed : ", words);
}

} // namespace refresh
