#include "tally.h"

namespace steps {

std::string Counted::of(int n) const {
    std::string out(n == 1 ? one : many);
    if (size_t at = out.find('#'); at != std::string::npos) out.replace(at, 1, std::to_string(n));
    return out;
}

bool Tally::meet(const std::string& reason) {
    if (stopped() || reason.empty()) return false;
    reason_ = reason;
    return true;
}

std::string Tally::counts(const CountWords& words) const {
    std::string out;
    if (failed_) out = words.failed.of(failed_);
    if (notStarted_) out += (out.empty() ? "" : " ") + words.notStarted.of(notStarted_);
    return out;
}

} // namespace steps
