#pragma once
// The PostgreSQL dialect's own read of a source (postgres_cursor.cpp).
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Statement;
class Transaction;
struct Outcome;

// The pipeline's read through a cursor of its own (see postgres_cursor.cpp). nullptr on failure
// (failure says why). rows: the rows of each FETCH.
std::unique_ptr<Statement> prepareCursorRead(Transaction& source, const std::string& sql,
                                             std::vector<std::string>& hostNames, size_t rows,
                                             Outcome& failure);

} // namespace rt
