#include "command_line.h"

#include <cstdlib>
#include <string_view>

namespace host {
namespace {

const char* const kHelp =
    "Usage: t4rx [--help | --version]\n"
    "\n"
    "Vanu at State Level \u2014 Export / Import: moves a year of school and village statistics between\n"
    "the state's database server and the intermediate database file T4RXport, table by table. It\n"
    "starts with its splash window, then the sign-on.\n"
    "\n"
    "Options:\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Files:\n"
    "  ~/.odbc.ini (or $ODBCINI), /etc/odbc.ini\n"
    "               the ODBC data sources: the connect string typed at the sign-on names the\n"
    "               state's server, the data source T4RXport the intermediate database\n"
    "  ~/.config/Korel/t4rx.ini (or $T4RX_CONFIG)\n"
    "               the program's settings: the folder that stands for C:\\, the programs Run\n"
    "               starts, the limits on waiting\n"
    "\n"
    "The windows need a display: DISPLAY (an X server), or QT_QPA_PLATFORM=offscreen for no window.\n";

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

std::optional<int> answerBeforeStart(int argc, char** argv, std::FILE* out, std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help") return std::fputs(kHelp, out) >= 0 ? 0 : 1;
        if (a == "--version") return std::fputs("t4rx " T4RX_VERSION "\n", out) >= 0 ? 0 : 1;
        if (!a.empty() && a[0] == '-') {
            std::fprintf(err, "t4rx: unknown option %s; t4rx --help lists the options\n", argv[i]);
            return 2;
        }
    }
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        std::fputs("t4rx: no display to open its windows on: set DISPLAY (an X server), or "
                   "QT_QPA_PLATFORM=offscreen for no window\n",
                   err);
        return 1;
    }
    return std::nullopt;
}

} // namespace host
