/*
 * Settles whether the program can start before any window exists, and reduces a failed Qt start-up
 * to one line on stderr. answerBeforeStart goes through the arguments first and the environment
 * second. The application object is then built inside a DisplayOpening, whose handler queues
 * messages in variables of this file, so two must not overlap.
 */
#include "command_line.h"

#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// A variable set to an empty string counts as not set.
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

struct Held {
    QtMsgType type;
    const char* category; // Qt's categories are names that last
    QString text;
};
std::vector<Held> held;
QtMessageHandler passOn = nullptr;

// Qt says why in a message of its platform's before its fatal one ("could not connect to display
// :7"); the fatal one blames the installation.
void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held.push_back({type, context.category, text});
        return;
    }
    // The first line of the fatal text is only the fallback: the earliest held message whose
    // category starts with "qt.qpa", such as "qt.qpa.xcb", replaces it.
    std::string why = text.section('\n', 0, 0).toStdString();
    for (const Held& h : held)
        if (std::string_view(h.category ? h.category : "").rfind("qt.qpa", 0) == 0) {
            why = h.text.toStdString();
            break;
        }
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "t4rx: cannot open its windows on the display%s%s: %s; set DISPLAY to a running X server, or "
                 "QT_QPA_PLATFORM=offscreen for no window\n",
                 display && *display ? " " : "", display ? display : "", why.c_str());
    std::fflush(stderr);
    // _exit runs no destructors or exit handlers, so the messages still held are dropped.
    _exit(1);
}

} // namespace

DisplayOpening::DisplayOpening() { passOn = qInstallMessageHandler(hold); }

DisplayOpening::~DisplayOpening() {
    // The previous handler must be back before the replay; otherwise hold would append to the list
    // being walked.
    qInstallMessageHandler(passOn);
    for (const Held& h : held) qt_message_output(h.type, QMessageLogContext(nullptr, 0, nullptr, h.category), h.text);
    held.clear();
}

std::optional<int> answerBeforeStart(int argc, char** argv, std::FILE* out, std::FILE* err) {
    // The first argument that decides wins: "--help --bogus" prints the help and gives 0, "--bogus
    // --help" gives 2.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help") return std::fputs(kHelp, out) >= 0 ? 0 : 1;
        if (a == "--version") return std::fputs("t4rx " T4RX_VERSION "\n", out) >= 0 ? 0 : 1;
        // A lone "-" is refused too; an empty argument is passed over.
        if (!a.empty() && a[0] == '-') {
            std::fprintf(err, "t4rx: unknown option %s; t4rx --help lists the options\n", argv[i]);
            return 2;
        }
    }
    // Tested after the arguments, so that --help and --version work without a display.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        std::fputs("t4rx: no display to open its windows on: set DISPLAY (an X server), or "
                   "QT_QPA_PLATFORM=offscreen for no window\n",
                   err);
        return 1;
    }
    return std::nullopt;
}

} // namespace host
