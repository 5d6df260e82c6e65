/*
 * Fills an Environment from what Qt reports; a fixed screen size, when set, is used before any
 * real screen is looked for.
 */
#include "runtime/script/environment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace rt {

static std::optional<std::pair<int, int>> screenOverride;

void setScreenOverride(std::optional<std::pair<int, int>> wh) { screenOverride = wh; }

int getEnvironment(Environment& env) {
    env.osName = QSysInfo::kernelType().toStdString();
    env.osVersion = QSysInfo::kernelVersion().toStdString();
    env.cpuType = QSysInfo::currentCpuArchitecture().toStdString();
    if (screenOverride) {
        env.screenWidth = screenOverride->first;
        env.screenHeight = screenOverride->second;
        env.numberOfColors = 1 << 24;
        return 1;
    }
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return -1;
    env.screenWidth = s->geometry().width();
    env.screenHeight = s->geometry().height();
    int depth = s->depth();
    // Shifting by 31 or more would overflow int, so such depths get the largest int; depth 24
    // gives 16777216, as for the fixed screen.
    env.numberOfColors = depth >= 31 ? 0x7fffffff : (1 << depth);
    return 1;
}

} // namespace rt
