#pragma once
// The PostgreSQL dialect's own read of a source (postgres_cursor.cpp).
#include <memory>
#include <string>

#include "runtime/db/odbc.h"

namespace rt {

class Connection;
class Statement;

// The pipeline's read of text (its host variables "?") through a cursor of its own on c (see
// postgres_cursor.cpp). nullptr on failure (failure says why). rows: the rows of each FETCH.
std::unique_ptr<Statement> prepareCursorRead(Connection& c, const std::string& text, size_t rows,
                                             odbc::Diag& failure);

} // namespace rt
