#pragma once
// GetEnvironment: what the scripts learn of the machine. Tests may replace the screen size.
#include <optional>
#include <string>

namespace rt {

struct Environment {
    int screenWidth = 0;  // pixels
    int screenHeight = 0; // pixels
    int numberOfColors = 0;
    std::string osName;   // e.g. "Linux"
    std::string osVersion;
    std::string cpuType;
};

// Reads the environment now. Returns 1 on success, -1 when nothing could be read.
int getEnvironment(Environment& env);
// Tests: a fixed screen size (std::nullopt returns to the real screen).
void setScreenOverride(std::optional<std::pair<int, int>> widthHeight);

} // namespace rt
