// t4rx-gen COMMAND ARGUMENTS...: the commands of gen.h.
#include "gen.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

namespace gen {

bool readFile(const std::filesystem::path& p, std::string& out) {
    // Binary mode keeps the bytes as they are, line ends included. An empty file is a success and
    // gives an empty text.
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so a late write error, such as a full disk, shows in
    // the test below; the destructor would drop it.
    out.close();
    if (!out) std::cerr << "t4rx-gen: cannot write " << p << "\n";
    return static_cast<bool>(out);
}

int usage(const std::string& words) {
    std::cerr << "usage: t4rx-gen " << words << "\n";
    return 2;
}

} // namespace gen

int main(int argc, char** argv) {
    struct Command {
        std::string_view name;
        int (*run)(const gen::Args&);
    };
    static constexpr Command commands[] = {{"export", gen::exportDefinitions},
                                           {"school", gen::schoolDefinitions},
                                           {"outside", gen::outsideDefinitions},
                                           {"village", gen::villageDefinitions},
                                           {"carried", gen::carriedPage}};
    // The command gets the words after its name, possibly none, and its result is the exit code. A
    // missing or unknown name falls through to the usage and status 2.
    if (argc >= 2)
        for (const Command& c : commands)
            if (c.name == argv[1]) return c.run(gen::Args(argv + 2, argv + argc));
    return gen::usage("export|school|outside|village|carried ARGUMENTS...");
}
