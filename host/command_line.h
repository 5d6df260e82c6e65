#pragma once
// What the program answers before it opens any window: --help and --version, an option it does
// not know, and a start with no display to open the windows on (Qt would abort with words of its
// own). Any other argument is left alone: the start-up does not read it.
#include <cstdio>
#include <optional>

namespace host {

// The exit status when the command line or the environment is answered here (the help or the
// version on out, a refusal in one line on err); nothing when the program is to start.
std::optional<int> answerBeforeStart(int argc, char** argv, std::FILE* out, std::FILE* err);

// While it stands (the construction of the application object), Qt's messages are held back; one
// that ends the program (a display that cannot be opened: DISPLAY names no running X server, a
// platform that cannot start) ends it in one line on stderr with exit status 1 instead of Qt's
// abort. Once it is gone, the held messages are passed on.
class DisplayOpening {
public:
    DisplayOpening();
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;
};

} // namespace host
