#pragma once
// Database > Test Version: tells the operator which release of the intermediate database file
// is present. Connects a transaction of its own to the data source T4RXport, probes
// Korel_District for the column DistVar1 as a singleton (release 2.0 when the probe's SQLCode is
// 0 or 100, else 1.2), shows the result and disconnects. GUI thread only.
#include <string>

namespace shell {

void testVersion();

// The result message's title and text for a probe's SQLCode.
std::string versionTitle(long sqlCode);
std::string versionText(long sqlCode);

} // namespace shell
