#include "truncate_tables.h"

#include "statement_run.h"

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

std::string notEmptiedText(int tables, int notDone) {
    std::string out;
    if (tables)
        out = std::to_string(tables) + (tables == 1 ? " table could not be emptied." : " tables could not be emptied.");
    if (notDone)
        out += (out.empty() ? "" : " ") + std::to_string(notDone) +
               (notDone == 1 ? " table was not tried." : " tables were not tried.");
    return out;
}

std::string truncateTables(rt::Transaction& t, RefreshPort& port) {
    StatementRun run(t, port);
    for (const std::string& suffix : truncateSuffixes()) {
        port.setStatus("Refreshing Table \"Korel_" + suffix + "\"");
        run.run("Truncate Table Korel_" + suffix);
    }
    const int notEmptied = run.finish("Database Successfully Refreshed.", "Database Not Refreshed : ");
    const std::string counts = notEmptiedText(notEmptied, run.notDone());
    if (!counts.empty()) port.addMessage(counts);
    if (!run.reason().empty()) port.addMessage(run.reason());
    return counts;
}

} // namespace refresh
