// t4rx-gen carried FILE: writes the page of what the transfers carry (carried::page) into FILE, from
// the definitions as the host's library list holds them: the pipeline library's, then t4rximport's.
#include <memory>

#include "gen.h"
#include "pipelines/definitions.h"
#include "transfers/carried/carried.h"

extern "C" void t4rximport_register(rt::LibraryList& list);

int gen::carriedPage(const Args& args) {
    if (args.size() != 1) return usage("carried FILE");
    rt::LibraryList list;
    auto pp2k = std::make_shared<rt::Library>("t4rxpp2k");
    pp2k::registerDefinitions(*pp2k);
    list.append(pp2k);
    t4rximport_register(list);
    return writeFile(args[0], carried::page(list)) ? 0 : 1;
}
