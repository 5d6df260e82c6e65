#include "erase_data.h"

#include "runtime/core/builtins.h"
#include "runtime/db/sql_text.h"
#include "statement_run.h"

namespace refresh {
namespace {

// "Substr ( column ,1 ,4 ) = 'code'": the district's rows by the first four characters of a code.
std::string ofDistrict(const std::string& column, const std::string& distCd) {
    return "Substr ( " + column + " ,1 ,4 ) = " + rt::sql::quoteLiteral(distCd);
}

} // namespace

const std::vector<std::string>& yearlySuffixes() {
    static const std::vector<std::string> s{"Master", "Teacher", "EnrCentXam", "EnrolAge",
                                            "EnrolAge2", "Disability", "Incentives"};
    return s;
}

std::string yearlyStatement(const std::string& suffix, const std::string& distCd, const std::string& year) {
    return "Delete From Vanu2k_" + suffix + " Where " + ofDistrict("SchCode", distCd) +
           " And Ac_Year = " + rt::sql::quoteLiteral(year);
}

std::vector<std::string> codeTableStatements(const std::string& distCd) {
    static const std::pair<const char*, const char*> tables[] = {
        {"Vanu2k_Block", "BlkCd"},         {"Vanu2k_Cluster", "Cl_Code"},  {"Vanu2k_Village", "VilCode"},
        {"Vanu2k_Habitation", "HabitCd"},  {"Vanu2k_Panchayat", "Pnchcd"}, {"Vanu2k_School", "SchCode"},
        {"Vanu2k_Vilhhld", "VilCode"},     {"Vanu2k_VilInst", "VilCode"},  {"Vanu2k_VilNFE", "VilCode"},
        {"Vanu2k_VilPPF", "VilCode"},      {"Vanu2k_VilMaster", "VilCode"},
    };
    std::vector<std::string> out;
    for (const auto& [table, column] : tables)
        out.push_back(std::string("Delete From ") + table + " Where " + ofDistrict(column, distCd));
    return out;
}

Outcome eraseData(rt::Transaction& t, RefreshPort& port, const EraseChoice& choice) {
    const std::string code = rt::trim(choice.distCd);
    const std::vector<std::string> inittblnm = codeTableStatements(code);
    StatementRun run(t, port);
    for (const std::string& suffix : yearlySuffixes()) {
        port.setStatus("Erasing Data From \"Vanu2k_" + suffix + "\" Table");
        run.run(yearlyStatement(suffix, code, choice.year));
    }
    if (choice.initData) {
        for (const std::string& cmdline : inittblnm) {
            port.setStatus("Processing " + cmdline);
            run.run(cmdline);
        }
    }
    static const steps::CountWords words{
        {"Data could not be deleted from # table.", "Data could not be deleted from # tables."},
        {"# table was not tried.", "# tables were not tried."}};
    const std::string item = rt::trim(choice.districtItem);
    return run.finish("Data Successfully Deleted for Block '" + item + "' for year '" + choice.year + "'",
                      "Data not deleted for Block : " + item + " for year '" + choice.year + "'", words);
}

} // namespace refresh
