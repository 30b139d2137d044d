/*
 * Checks the arithmetic that puts a window on a screen: centring it, shrinking it to fit, parking
 * it out of sight and converting to and from X11. Frames here have their origin at the bottom left
 * with y growing upwards, while X11 counts y down from the top. The placement tests set up the
 * fake screens and window, wrap the window in a ShellWindow, call one of the placement functions
 * and read the frame back from the fake. The fitting and X11 tests compute on plain values.
 */
#include <gtest/gtest.h>

#include "app/ShellWindow.h"
#include "fake/FakePlatform.h"
#include "ui/gtk/X11Coordinates.h"

namespace qm {
namespace {

using namespace platform;

// Without a visible frame the whole screen counts as usable.
Screen screen(Rect frame, std::optional<Rect> visible = std::nullopt) {
    return {frame, visible.value_or(frame)};
}

// The ShellWindow works on the same fake window the fixture holds, so a test sees its changes
// through native. That state also lasts from one case to the next, which is why the loops reset
// it.
struct Placement : ::testing::Test {
    std::shared_ptr<fake::FakeWindow> native = std::make_shared<fake::FakeWindow>();
    fake::FakeScreens screens;

    ShellWindow window(bool automation) { return ShellWindow(native, automation); }
};

// The origin is the visible frame's origin plus half the space left over. For one screen that is
// (1440 - 1024) / 2 = 208 and (875 - 796) / 2 = 39.5, without rounding. A window larger than the
// screen gives a negative half: (800 - 1024) / 2 = -112.
TEST_F(Placement, CentresInTheVisibleFrameOfTheScreenUnderThePointer) {
    struct Case {
        const char* name;
        std::vector<Screen> list;
        // Used when the pointer is on no screen, as at x 1470 between the edges 1440 and 1500.
        std::optional<Screen> main;
        // A screen includes its top edge but not its bottom one. At y 1000 the pointer belongs to
        // the lower screen, so the window lands at 450 and not at 1450.
        Point pointer;
        Size window;
        Point origin;
    } cases[] = {
        {"one screen",
         {screen({{0, 0}, {1440, 900}}, Rect{{0, 0}, {1440, 875}})},
         std::nullopt,
         {100, 100},
         {1024, 796},
         {208, 39.5}},
        {"pointer on the second screen",
         {screen({{0, 0}, {1440, 900}}), screen({{1440, 0}, {1920, 1080}})},
         screen({{0, 0}, {1440, 900}}),
         {2000, 500},
         {1000, 800},
         {1440 + 460, 140}},
        {"pointer between screens uses the main screen",
         {screen({{0, 0}, {1440, 900}}), screen({{1500, 0}, {1920, 1080}})},
         screen({{0, 0}, {1440, 900}}),
         {1470, 500},
         {1000, 800},
         {220, 50}},
        {"bottom edge is outside, top edge inside",
         {screen({{0, 0}, {1000, 1000}}), screen({{0, 1000}, {1000, 1000}})},
         std::nullopt,
         {10, 1000},
         {100, 100},
         {450, 450}},
        {"a window larger than the screen overlaps both sides",
         {screen({{0, 0}, {800, 600}})},
         std::nullopt,
         {1, 1},
         {1024, 768},
         {-112, -84}},
    };
    for (const Case& c : cases) {
        screens.list = c.list;
        screens.main = c.main;
        screens.mouse = c.pointer;
        // The starting origin 7, 7 is none of the expected ones, so a placement that moved nothing
        // would fail.
        native->currentFrame = {{7, 7}, c.window};
        ShellWindow shell = window(false);
        placeOnPointerScreen(shell, screens);
        EXPECT_EQ(native->currentFrame.origin, c.origin) << c.name;
        EXPECT_EQ(native->currentFrame.size, c.window) << c.name;
    }
}

// With no screen there is no frame to calculate from, and the call goes to the window's own
// centring.
TEST_F(Placement, WithoutAnyScreenThePlatformCentres) {
    ShellWindow shell = window(false);
    placeOnPointerScreen(shell, screens);
    EXPECT_EQ(native->centerCalls, 1);
}

// x is the furthest right edge of the screens plus 2000, not that of the first or the last in the
// list: 1440 + 1920 + 2000 = 5360 side by side, and 1920 + 2000 = 3920 for the stacked pair.
TEST_F(Placement, OffScreenBeyondTheRightEdgeOfAllScreens) {
    struct Case {
        std::vector<Screen> list;
        Point origin;
    } cases[] = {
        {{}, {2000, 0}},
        {{screen({{0, 0}, {1440, 900}}), screen({{1440, 0}, {1920, 1080}})}, {5360, 0}},
        {{screen({{0, 0}, {1440, 900}}), screen({{0, -1080}, {1920, 1080}})}, {3920, -1080}},
        {{screen({{-1920, 0}, {1920, 1080}}), screen({{0, 0}, {1280, 1024}})}, {3280, 0}},
    };
    // The fake window is replaced for each case, because shown would otherwise stay true from the
    // case before.
    for (const Case& c : cases) {
        screens.list = c.list;
        *native = fake::FakeWindow();
        ShellWindow shell = window(true);
        placeOffScreen(shell, screens);
        EXPECT_EQ(native->currentFrame.origin, c.origin);
        EXPECT_TRUE(native->shown);
        EXPECT_FALSE(native->presented);
    }
}

TEST_F(Placement, OnlyAutomationModeOverridesThePlatformConstraint) {
    // Stands in for a platform that pulls a frame back onto the screen. Automation has to bypass
    // it, or its window could not stay out of sight.
    native->baseConstraint = [](Rect proposed) {
        proposed.origin = {0, 0};
        return proposed;
    };
    Rect farAway{{9000, 9000}, {10, 10}};
    EXPECT_EQ(window(true).constrainFrameRect(farAway, std::nullopt), farAway);
    EXPECT_EQ(window(false).constrainFrameRect(farAway, std::nullopt).origin, (Point{0, 0}));

    // The same rule on the placement path: a normal window sent off screen still ends up where the
    // platform allows it.
    screens.list = {screen({{0, 0}, {100, 100}})};
    ShellWindow normal = window(false);
    placeOffScreen(normal, screens);
    EXPECT_EQ(native->currentFrame.origin, (Point{0, 0}));
}

// Each side is the smaller of the page and the visible size less the chrome, rounded down: 740 -
// 28 = 712, and 740 - 28.5 = 711.5 becomes 711. Where nothing is left, as with 20 - 28 = -8, that
// side keeps the page's size while the other still shrinks to 800.
TEST(WindowFit, ThePageShrinksOnlyWhereTheWindowWouldNotFitTheUsableArea) {
    struct Case {
        const char* name;
        Size content;
        // What the window adds around the page, such as the height of a menu bar.
        Size chrome;
        Rect visible;
        Size fitted;
    } cases[] = {
        {"fits", {1024, 768}, {0, 28}, {{0, 0}, {1440, 875}}, {1024, 768}},
        {"exactly fits", {1024, 768}, {0, 28}, {{0, 0}, {1024, 796}}, {1024, 768}},
        {"a laptop screen: the height shrinks",
         {1024, 768},
         {0, 28},
         {{0, 0}, {1366, 740}},
         {1024, 712}},
        {"both sides", {1920, 1200}, {2, 30}, {{0, 0}, {1280, 1024}}, {1278, 994}},
        {"whole pixels", {1024, 768}, {0, 28.5}, {{0, 0}, {1366, 740}}, {1024, 711}},
        {"no room for even the menu bar leaves the page",
         {1024, 768},
         {0, 28},
         {{0, 0}, {800, 20}},
         {800, 768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fittedContentSize(c.content, c.chrome, c.visible), c.fitted) << c.name;
    }
}

TEST_F(Placement, AWindowTooTallForTheScreenIsMadeToFitAndCentred) {
    screens.list = {screen({{0, 0}, {1366, 768}}, Rect{{0, 0}, {1366, 740}})};
    screens.mouse = {100, 100};
    native->contentRect = {{0, 0}, {1024, 768}};
    native->currentFrame = {{0, 0}, {1024, 796}};  // a menu bar of 28
    ShellWindow shell = window(false);
    // The chrome is the frame less the content, 796 - 768 = 28, so the page may be 740 - 28 = 712
    // high. Fitting has to come before placing: centring the old height would give (740 - 796) / 2
    // = -28 instead of 0.
    EXPECT_EQ(fitOnPointerScreen(shell, screens, {1024, 768}), (Size{1024, 712}));
    EXPECT_EQ(native->contentRect.size, (Size{1024, 712}));
    placeOnPointerScreen(shell, screens);
    EXPECT_EQ(native->currentFrame, (Rect{{171, 0}, {1024, 740}}));

    // A screen with room, or none at all: nothing changes.
    for (auto list : {std::vector<Screen>{screen({{0, 0}, {1440, 900}})}, std::vector<Screen>{}}) {
        screens.list = list;
        native->contentRect = {{0, 0}, {1024, 768}};
        native->currentFrame = {{0, 0}, {1024, 796}};
        EXPECT_EQ(fitOnPointerScreen(shell, screens, {1024, 768}), (Size{1024, 768}));
        EXPECT_EQ(native->contentRect.size, (Size{1024, 768}));
    }
}

// A point's y is the primary screen's lower edge less the X11 y. A rectangle also gives up its
// height, since its origin moves from the top to the bottom corner: 1080 - 20 - 200 = 860.
// topLeftInX11 is the way back and therefore needs the height as well.
TEST(X11Coordinates, FlipsAroundThePrimaryScreen) {
    // A primary screen of 1920 × 1080 at the X11 origin, a second one above-left of it.
    gtk::X11Coordinates convert(Rect{{0, 0}, {1920, 1080}});
    EXPECT_EQ(convert.pointFromX11(0, 1080), (Point{0, 0}));
    EXPECT_EQ(convert.pointFromX11(100, 0), (Point{100, 1080}));
    EXPECT_EQ(convert.rectFromX11(10, 20, 300, 200), (Rect{{10, 860}, {300, 200}}));
    EXPECT_EQ(convert.topLeftInX11({10, 860}, 200), (Point{10, 20}));
    // A window 2000 points right of everything stays at X11 y = 1080 - 0 - height.
    EXPECT_EQ(convert.topLeftInX11({3920, 0}, 768), (Point{3920, 312}));

    // With the primary screen away from the X11 origin, its lower edge is 200 + 1080 = 1280 and
    // its left edge 1280. The screen to its left gets x 0 - 1280 = -1280 and y 1280 - 1024 = 256.
    gtk::X11Coordinates shifted(Rect{{1280, 200}, {1920, 1080}});
    EXPECT_EQ(shifted.pointFromX11(1280, 1280), (Point{0, 0}));
    Rect left = shifted.rectFromX11(0, 0, 1280, 1024);
    EXPECT_EQ(left, (Rect{{-1280, 256}, {1280, 1024}}));
    EXPECT_EQ(shifted.topLeftInX11(left.origin, left.size.height), (Point{0, 0}));
}

}  // namespace
}  // namespace qm
