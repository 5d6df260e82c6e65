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

} // namespace host
