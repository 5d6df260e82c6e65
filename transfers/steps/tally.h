#pragma once
// What a run of steps did, as its end tells it: how many steps failed, how many a fault left
// untried, and that fault. A fault of a file or connection as a whole (lost, the file held by
// another program, its disk full, a stalled server) would fail every later step the same way, each
// after its wait: a run meets it once, tries nothing after it, and lists the rest apart. The
// transfers count their tables and stages so, the refresh window its statements.
// Plain values, any thread.
#include <string>
#include <string_view>

namespace steps {

// A sentence for a number of steps: `one` when there is 1, `many` otherwise; "#" stands for the
// number ("# stages failed.").
struct Counted {
    std::string_view one, many;
    std::string of(int n) const;
};

// How a kind of run words the counts at its end.
struct CountWords {
    Counted failed;     // the steps tried that did not take effect
    Counted notStarted; // the steps a fault left untried
};

class Tally {
public:
    void failed(int steps = 1) { failed_ += steps; }
    void notStarted() { ++notStarted_; }
    // Keeps the reason of the first fault that the run meets ("" is none); true when this call
    // kept it, so that the step that met it can say why.
    bool meet(const std::string& reason);
    // A fault was met: the steps after it are not tried.
    bool stopped() const { return !reason_.empty(); }
    const std::string& reason() const { return reason_; }
    bool allDone() const { return failed_ == 0 && notStarted_ == 0; }
    // "1 stage failed. 25 stages were not started.": either sentence only when it counts any; ""
    // when every step took effect.
    std::string counts(const CountWords& words) const;

private:
    int failed_ = 0, notStarted_ = 0;
    std::string reason_;
};

} // namespace steps
