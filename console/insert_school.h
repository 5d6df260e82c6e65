#pragma once
// wf_insert_school: one row of default values per school of VANU2K_SCHOOL in each of the six
// yearly tables of the older layout on the state's server, for the InitYear of the single row of
// Vanu2k_District, then COMMIT. Each failed INSERT is shown with the database's text; a school with
// a failure asks whether to go on. GUI thread only.
#include <string>
#include <vector>

#include "runtime/data/transaction.h"

namespace console {

// 1 when every school was read and the rows committed; 0 when it stopped early (year not read,
// cursor not opened, or the operator chose to stop; nothing is committed then).
int insertSchoolDefaults(rt::Transaction& tran_orcl);

// The columns of one of the six tables after SCHCODE and AC_YEAR (VANU2K_MASTER: after SCHCODE,
// AC_YEAR), in the order of its INSERT.
std::vector<std::string> olderLayoutColumns(const std::string& table);

} // namespace console
