#pragma once
// The ways the engine writes, as the engine's tests run them: each state target in both directions
// (export: state to the intermediate file; import: the file to the state), and the state's server
// written as one of no known dialect (a site's Oracle server): by MERGE.
#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/testdb.h"

enum class Direction { Export, Import };

struct Case {
    testdb::StateTarget state;
    Direction direction;
    bool generic = false;
};

inline std::string label(const Case& c) {
    return c.state.label + (c.direction == Direction::Export ? "_export" : "_import") + (c.generic ? "_generic" : "");
}

inline void PrintTo(const Case& c, std::ostream* os) { *os << label(c); }

inline std::vector<Case> cases() {
    std::vector<Case> out;
    for (const auto& s : testdb::stateTargets()) {
        for (Direction d : {Direction::Export, Direction::Import}) out.push_back({s, d});
        if (s.dsn == testdb::postgresState().dsn) out.push_back({s, Direction::Import, true});
    }
    return out;
}

// Where each side of a case is a SQLite file (the intermediate one, or a SQLite state) and where the
// state's server.
inline bool sqliteSource(const Case& c) {
    return c.direction == Direction::Import || c.state.dsn == testdb::sqliteState().dsn;
}
inline bool sqliteDestination(const Case& c) {
    return c.direction == Direction::Export || c.state.dsn == testdb::sqliteState().dsn;
}

// The cases a test that concerns one kind of source or destination applies to.
inline std::vector<Case> casesWhere(bool (*applies)(const Case&)) {
    std::vector<Case> all = cases(), out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), applies);
    return out;
}
