#pragma once
// The pipeline's read of a PostgreSQL source through a cursor of its own: DECLARE ... NO SCROLL
// CURSOR FOR the retrieval, then FETCH FORWARD of a fixed number of rows, run again whenever the
// rows of the last one are used up. Each FETCH is a statement of its own, whose rows the driver reads
// as a new result.
//
// Why: the PostgreSQL ODBC driver of the sites (13.02) reads the rows of its own cursor
// (UseDeclareFetch=1) into the result it already holds, and when the connection breaks while such
// a block of rows is coming in, it takes its error from a connection it was given as null and
// crashes the program inside SQLFetch. A new result of a statement does not go that way: the same
// break is reported as the lost connection.
#include <memory>
#include <string>
#include <vector>

#include "../transaction.h"

namespace rt::pipe {

// The statement the pipeline reads its source through: the cursor above for a PostgreSQL server in
// manual-commit mode, the retrieval itself otherwise. nullptr on failure (the source's outcome says
// why). rows: the rows of each FETCH (a multiple of the block the pipeline fetches at once).
std::unique_ptr<Statement> prepareSourceRead(Transaction& source, const std::string& sql,
                                             std::vector<std::string>& hostNames, size_t rows);

} // namespace rt::pipe
