#pragma once
// The erase of one district's academic year from the intermediate database's older Vanu2k_
// tables: the seven yearly tables, and the eleven code tables when asked. GUI thread only.
#include <string>
#include <vector>

#include "refresh_port.h"
#include "runtime/data/transaction.h"
#include "statement_run.h"

namespace refresh {

struct EraseChoice {
    std::string distCd;       // the district's code (trimmed here)
    std::string year;         // the academic year, as chosen
    std::string districtItem; // the chosen district item, "code - name", for the closing line
    bool initData = false;    // cbx_init: the code tables too
};

// The yearly tables, in the order they are erased: their suffixes after "Vanu2k_".
const std::vector<std::string>& yearlySuffixes();
// The DELETE of the district's year from Vanu2k_<suffix>. A row belongs to the district when the
// first four characters of its code column are the district's code; code and year are literals.
std::string yearlyStatement(const std::string& suffix, const std::string& distCd, const std::string& year);
// The DELETEs of the district's rows from the eleven code tables, whatever their year, in order.
std::vector<std::string> codeTableStatements(const std::string& distCd);

// Runs the erase: status texts, error lines, the one commit and its closing line in the port. A
// table the year cannot be deleted from (one the file lacks among them) leaves the others erased;
// the closing line then says from how many it could not be ("Data could not be deleted from 1
// table."), and how many a fault of the file left untried ("3 tables were not tried."), then the
// fault.
Outcome eraseData(rt::Transaction& t, RefreshPort& port, const EraseChoice& choice);

} // namespace refresh
