/*
 * Describes four transfers as data and hands each to the fixed-stage runner. A transfer is a frame
 * of messages, database path and direction around a list of stages, and a stage pairs a count
 * statement with the name of the definition that copies the same table. The village stages come
 * from one builder, fed with a set of texts and a name ending, so the transfers differ in wording
 * and ending rather than in logic. The import with code tables puts a second list in front.
 */
#include "village_transfers.h"

#include <string>
#include <vector>

namespace village {
namespace {

using stages::countStatement;
using stages::Stage;
using stages::Transfer;

// The village tables in stage order, with the word their definitions' names spell them with.
struct VillageTable {
    const char* table;
    const char* word;
};
// Position ties a table to its texts: entry i here goes with status[i] and errorLine[i], so
// reordering one list means reordering the others.
constexpr VillageTable kTables[] = {
    {"Korel_VilMaster", "VilMaster"}, {"Korel_VilHHld", "VilHhld"}, {"Korel_VilInst", "VilInst"},
    {"Korel_VilNFE", "VilNfe"},       {"Korel_VilPPF", "VilPpf"},
};

// What one event's five village stages say, in stage order.
struct Texts {
    const char* status[5];
    const char* errorLine[5]; // nullptr: "Error in " and the status text
};

// A failed stage's line where the event names none of its own.
std::string errorLineOf(const char* line, const std::string& status) { return line ? line : "Error in " + status; }

// The five village stages: the year's rows of each table counted on the source, each copied by
// "p_zup_<word>_data_<ending>"; a failed start shows the error rows when there are any.
std::vector<Stage> villageStages(const Texts& texts, const std::string& ending) {
    std::vector<Stage> out;
    // With the ending todb_m, i = 1 counts Korel_VilHHld and starts p_zup_VilHhld_data_todb_m, a
    // name the generator makes in lower case. The bound 5 must match kTables and the arrays in
    // Texts.
    for (int i = 0; i < 5; ++i)
        out.push_back({.status = texts.status[i],
                       .count = countStatement(kTables[i].table, "*", true),
                       .pipeline = "p_zup_" + std::string(kTables[i].word) + "_data_" + ending,
                       .errorLine = errorLineOf(texts.errorLine[i], texts.status[i]),
                       .errorRowsCheck = true});
    return out;
}

// Exports and imports name different folders, so changing one path leaves the other direction as
// it was.
constexpr const char* kToIntermediateDatabase = "\\T4RXport\\T4RXport\\T4RXport.Db";
constexpr const char* kFromIntermediateDatabase = "\\Korel\\T4RXport\\T4RXport.Db";
constexpr const char* kUploadFailure = "Unable to connect to Destination database. "
                                       " Terminating upload data process.";
constexpr const char* kDownloadFailure = "Unable to connect to source database. "
                                         " Terminating download data process.";

const Texts kExportTexts{
    {"Exporting Village Master data", "Exporting Village Household data", "Appending Village Institute data",
     "Appending Village NFE data", "Appending Village PPf data"},
    {"Error in exporting village master data", "Error in exporting household data",
     "Error in Appending institute data", "Error in Appending nfe data", "Error in Appending ppf data"},
};

const Texts kUploadTexts{
    {"Uploading Village Master data", "Uploading Village Household data", "Uploading Village Institute data",
     "Uploading Village NFE data", "Uploading Village PPf data"},
    {"Error in Uploading village master data", "Error in Uploading household data",
     "Error in Uploading institute data", "Error in Uploading nfe data", "Error in Uploading ppf data"},
};

// The empty braces leave all five error lines null, so a failure in the first stage reads "Error
// in Appending Village Master data".
const Texts kImportTexts{
    {"Appending Village Master data", "Appending Village Household data", "Appending Village Institute data",
     "Appending Village NFE data", "Appending Village PPf data"},
    {},
};

const Texts kImportWithCodesTexts{
    {"Downloading Village Master data", "Downloading Village Household data", "Downloading Village Institute data",
     "Downloading Village NFE data", "Downloading Village PPf data"},
    {},
};

// The seven code tables before the village tables of the import with code tables: each counted
// whole and copied whole (the year is their definitions' argument, which they do not read).
std::vector<Stage> codeStages() {
    struct Code {
        const char* status;
        const char* table;
        const char* word;
    };
    // Each word must give a name the generator also makes: district leads to
    // p_zup_district_codes_fromdb, from the same word in its kCodeTables.
    constexpr Code codes[] = {
        {"downloading District codes", "Korel_District", "district"},
        {"downloading Block codes", "Korel_Block", "block"},
        {"downloading village codes", "Korel_Village", "village"},
        {"downloading cluster codes", "Korel_Cluster", "cluster"},
        {"downloading school codes", "Korel_School", "school"},
        {"downloading habitation codes", "Korel_Habitation", "habitation"},
        {"downloading panchayat codes", "Korel_Panchayat", "panchayat"},
    };
    std::vector<Stage> out;
    // The count leaves out the year because the definitions copy every year's codes; a count by
    // year would set a smaller figure against a full copy.
    for (const Code& c : codes)
        out.push_back({.status = c.status,
                       .count = countStatement(c.table, "*", false),
                       .pipeline = "p_zup_" + std::string(c.word) + "_codes_fromdb",
                       .errorLine = errorLineOf(nullptr, c.status),
                       .errorRowsCheck = true});
    return out;
}

// Takes a by value, so a temporary passed in is extended and moved out without copying its stages;
// those of b follow in their own order.
std::vector<Stage> joined(std::vector<Stage> a, const std::vector<Stage>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid; the
// language guards that first build between threads.
const Transfer& exportTransfer() {
    static const Transfer t{.toIntermediate = true,
                            .database = kToIntermediateDatabase,
                            .connecting = "Connecting to destination database...",
                            .connectFailure = kUploadFailure,
                            .question = "",
                            .completion = "Appending of village data for year '",
                            .shutdownStep = false,
                            .stages = villageStages(kExportTexts, "todb_m")};
    return t;
}

// Differs from the export in its stage and completion texts and in the ending todb, which starts
// the definitions without _m.
const Transfer& uploadTransfer() {
    static const Transfer t{.toIntermediate = true,
                            .database = kToIntermediateDatabase,
                            .connecting = "Connecting to destination database...",
                            .connectFailure = kUploadFailure,
                            .question = "",
                            .completion = "Uploading of village data for year '",
                            .shutdownStep = false,
                            .stages = villageStages(kUploadTexts, "todb")};
    return t;
}

// The one transfer here with shutdownStep set; its stages start the _fromdb_m definitions.
const Transfer& importTransfer() {
    static const Transfer t{.toIntermediate = false,
                            .database = kFromIntermediateDatabase,
                            .connecting = "Connecting to source database...",
                            .connectFailure = kDownloadFailure,
                            .question = "",
                            .completion = "Importing of data for year '",
                            .shutdownStep = true,
                            .stages = villageStages(kImportTexts, "fromdb_m")};
    return t;
}

// The one transfer here with a question text. Its list holds 7 + 5 = 12 stages, so the first
// village stage is the eighth.
const Transfer& importWithCodesTransfer() {
    static const Transfer t{.toIntermediate = false,
                            .database = kFromIntermediateDatabase,
                            .connecting = "Connecting to source database...",
                            .connectFailure = kDownloadFailure,
                            .question = "Are you sure to import village data ",
                            .completion = "Importing of village data for year '",
                            .shutdownStep = false,
                            .stages = joined(codeStages(), villageStages(kImportWithCodesTexts, "fromdb"))};
    return t;
}

// These wrappers give each event the plain function form that registration takes, and leave the
// whole run to the stage runner.
void ue_upload_village_data_todb_m(console::ConsolePort& console) { stages::runTransfer(exportTransfer(), console); }
void ue_upload_village_data_todb(console::ConsolePort& console) { stages::runTransfer(uploadTransfer(), console); }
void ue_download_village_data_fromdb_m(console::ConsolePort& console) {
    stages::runTransfer(importTransfer(), console);
}
void ue_download_village_data_fromdb(console::ConsolePort& console) {
    stages::runTransfer(importWithCodesTransfer(), console);
}

} // namespace village
