// t4rx-carried FILE: writes the page of what the transfers carry (carried::page) into FILE.
#include <cstdio>
#include <fstream>
#include <memory>

#include "pipelines/definitions.h"
#include "transfers/carried/carried.h"

extern "C" void t4rximport_register(rt::LibraryList& list);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: t4rx-carried FILE\n");
        return 2;
    }
    rt::LibraryList list;
    auto pp2k = std::make_shared<rt::Library>("t4rxpp2k");
    pp2k::registerDefinitions(*pp2k);
    // Appended before t4rximport registers, the order carried::page expects.
    list.append(pp2k);
    t4rximport_register(list);
    // Binary, so line ends stay as the page made them.
    std::ofstream out(argv[1], std::ios::binary);
    out << carried::page(list);
    // A file that did not open leaves the stream failed, so this one test covers opening, writing
    // and flushing.
    if (!out.flush()) {
        std::fprintf(stderr, "t4rx-carried: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
