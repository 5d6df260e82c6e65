#pragma once
// Small village years for the village transfers' tests: rows of the five village tables made from
// their layout, read back as sorted text, and the library list the host builds.
#include <string>
#include <vector>

#include "runtime/data/transaction.h"
#include "schema/layout.h"

namespace vfx {

using Rows = std::vector<std::string>; // each row as one text, sorted

// The five village tables in stage order (Korel_VilMaster ... Korel_VilPPF).
const std::vector<schema::TableLayout>& tables();

// Writes `count` rows of `year` into a village table (villages "090101001", "090201002" ..., in
// turn of districts 0901 and 0902), committed. Values
// follow the row number; every fifth row holds nulls in its nullable columns.
void fill(rt::Transaction& t, const schema::TableLayout& table, int count, const std::string& year);

// A table's rows of a year, every column in layout order.
Rows rowsOf(rt::Transaction& t, const schema::TableLayout& table, const std::string& year);
// The first column of a singleton SELECT as a number; -1 when it fails (and the test fails).
long count(rt::Transaction& t, const std::string& sql);

// The pipeline library and t4rximport on the library list, as the host puts them there.
void putLibraries();

} // namespace vfx
