#pragma once
// The two directions of the table-driven transfers of the 2006/2010 formats, as data: each one's
// transfer table of 76 pipeline definitions with their captions, the optional groups that follow
// them, and the texts that tell the two directions apart. The run is run.h. Pure data, any thread.
#include <array>
#include <string_view>

namespace tabled {

struct Entry {
    std::string_view name;    // tblnm: the definition given to the pipeline as its DataObject
    std::string_view caption; // tblnmdesc: shown in the status line and at the head of the log line
};

// The counts that precede an optional group (their result only feeds st_tot).
enum class GroupCount { None, AgeByCasteAll, AgeByCasteZero, SuppVar };

// Which check box lets a group run.
enum class GroupWhen { CasteTicked, CasteNotTicked, SuppVarTicked, AttendanceTicked };

struct Group {
    GroupWhen when;
    std::string_view status;     // st_mess while it runs
    std::string_view definition;
    GroupCount count;
    bool casteZero;              // passes the constant caste id 0 after the year and the district
    std::string_view errorLine;  // added to the message list and the log when it fails
    std::string_view label;      // head of its log line, followed by a tab and "Read : "
};

inline constexpr int kEntries = 76;

struct Direction {
    bool isExport;
    const std::array<Entry, kEntries>& entries;
    const std::array<Group, 4>& groups;
    std::string_view levelOneSuffix; // upper-cased name ending of the entries passed over at level 1
    std::string_view verb;           // "Exporting " / "Importing ": head of the status text
    std::string_view errorHead;      // "Error in exporting " / "Error in importing "
    std::string_view connectFailure; // the message box when the intermediate database cannot be reached
};

const Direction& exportDirection();
const Direction& importDirection();

} // namespace tabled
