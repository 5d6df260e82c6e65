#pragma once
// HALT CLOSE: ends the application at once. Every window closes without being asked, then the
// event loop ends, and the host runs the application's destroy event. GUI thread only.
namespace shell {
void haltClose();
}
