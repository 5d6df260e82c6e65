// The library of the definitions the table-driven and the village transfers start and neither of the
// two libraries holds. The host puts it on the library list after them.
#include <memory>
#include <string>

#include "runtime/core/library.h"
#include "transfers/stages/school_definitions.h"
#include "transfers/tabled/outside_definitions.h"
#include "transfers/village/village_definitions.h"

extern "C" __attribute__((visibility("default"))) void t4rximport_register(rt::LibraryList& list) {
    auto lib = std::make_shared<rt::Library>("t4rximport");
    tabled::registerOutsideDefinitions(*lib);
    village::registerDefinitions(*lib);
    stages::registerSchoolDefinitions(*lib); // last: its enrolment import replaces the derived one
    list.append(lib);
}
