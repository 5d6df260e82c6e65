#pragma once
// t4rx-gen: writes the files of the tree that are made from its layouts and definitions, one set
// for each command (the build's regen targets run them; the files are committed). Each command
// takes the words after its name and returns the program's exit code: 0 written, 1 failed (said on
// standard error), 2 a usage error.
#include <filesystem>
#include <string>
#include <vector>

namespace gen {

using Args = std::vector<std::string>;

// export --tables FILE --catalogue FILE [--state-tables FILE]... --out DIR: the stored export
// definitions and the DDL scripts (gen_export.cpp).
int exportDefinitions(const Args& args);
// school FOLDER: the definitions of the fixed-stage school transfers.
int schoolDefinitions(const Args& args);
// outside FOLDER: the definitions of the table-driven transfers that neither library holds.
int outsideDefinitions(const Args& args);
// village FOLDER: the village definitions and village_tables.sql.
int villageDefinitions(const Args& args);
// carried FILE: the page of what the transfers carry.
int carriedPage(const Args& args);

// A file's bytes; false when it cannot be read.
bool readFile(const std::filesystem::path& p, std::string& out);
// Writes text as the file's bytes; false, said on standard error, when it cannot.
bool writeFile(const std::filesystem::path& p, const std::string& text);
// Says "usage: t4rx-gen <words>" on standard error; returns 2.
int usage(const std::string& words);

} // namespace gen
