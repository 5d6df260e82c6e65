#pragma once
// Database > Test Version: tells the operator which release of the intermediate database file
// is present, by the console's release test on a transaction of its own with the probe
// "Select Distinct DistVar1 From Korel_District" (release 2.0 when its SQLCode is 0, a row came
// back, or 100, none did; 1.2 when it fails on the file's shape). The column's values, and how
// many there are, do not matter. A file that cannot be read gets the test's box with the reason.
// Shows the result and disconnects. GUI thread only.
#include <string>

namespace shell {

void testVersion();

// The result message's title and text for a probe's SQLCode.
std::string versionTitle(long sqlCode);
std::string versionText(long sqlCode);

} // namespace shell
