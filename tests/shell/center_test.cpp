/*
 * Checks that a window is centred on the screen and keeps its size, using real widgets and a
 * screen size set by hand. The override has to be set before the call, because the position is
 * worked out from it. The override and the library list are shared by the whole process, so they
 * are reset after use.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "runtime/script/environment.h"
#include "runtime/core/library.h"
#include "runtime/script/window.h"
#include "shell/f_center_screen.h"
#include "shell/register.h"

namespace {

// x and y count only when moved is true.
struct CentreCase {
    int screenW, screenH, winW, winH;
    bool moved;
    int x, y;
};

class Centre : public ::testing::TestWithParam<CentreCase> {
protected:
    void TearDown() override { rt::setScreenOverride(std::nullopt); }
};

TEST_P(Centre, MovesOnlyOnScreensHigherThan480Pixels) {
    const CentreCase& c = GetParam();
    rt::setScreenOverride(std::make_pair(c.screenW, c.screenH));
    QWidget w;
    w.resize(c.winW, c.winH);
    // A start position that no centred case leads to, so a missing move shows.
    w.move(11, 22);
    shell::f_center_screen(w);
    EXPECT_EQ(w.pos(), c.moved ? QPoint(c.x, c.y) : QPoint(11, 22));
    EXPECT_EQ(w.size(), QSize(c.winW, c.winH)) << "the size never changes";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Centre,
    ::testing::Values(CentreCase{640, 480, 300, 200, false, 0, 0},   // 480 high: left where it is
                      CentreCase{640, 481, 300, 201, true, 170, 140}, // 481: centred
                      CentreCase{1024, 768, 400, 300, true, 312, 234},
                      CentreCase{1024, 768, 119, 2585, true, 452, -908}, // odd differences 905 and -1817
                      CentreCase{800, 600, 1000, 700, true, -100, -50},  // larger than the screen
                      CentreCase{0, 0, 100, 100, false, 0, 0}));         // no screen figures

TEST(CentreByName, TheMainLibraryHoldsTheFunction) {
    rt::setScreenOverride(std::make_pair(1000, 800));
    rt::LibraryList::instance().clear();
    auto lib = std::make_shared<rt::Library>("t4rxprtm");
    shell::registerObjects(*lib);
    rt::LibraryList::instance().append(lib);
    QWidget w;
    w.resize(200, 100);
    EXPECT_TRUE(rt::callWindowFunction("F_Center_Screen", w));
    // (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350.
    EXPECT_EQ(w.pos(), QPoint(400, 350));
    rt::LibraryList::instance().clear();
    rt::setScreenOverride(std::nullopt);
}

TEST(CentreOffset, TruncatesTowardZero) {
    EXPECT_EQ(shell::centredOffset(0, 1817), -908);
    // 905 / 2 is 452.5 and -1817 / 2 is -908.5; both lose the half, where rounding down would give
    // -909.
    EXPECT_EQ(shell::centredOffset(905, 0), 452);
    EXPECT_EQ(shell::centredOffset(100, 100), 0);
}

} // namespace
