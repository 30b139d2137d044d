/*
 * Checks how a setting and a software flag decide whether to composite, watch for WebGL and pace
 * frames, how a first WebGL context can change that decision, and how screen refresh rates become
 * a frame period in milliseconds.
 */
#include <gtest/gtest.h>

#include <limits>

#include "webhost/RenderingChoice.h"

namespace qm {
namespace {

TEST(RenderingChoice, OnlyAnAutomaticSoftwareChoiceWatchesForWebGL) {
    // With an empty setting the flag decides: true starts uncomposited and watching, false starts
    // composited. The "software" row is the one where pacing and watching part: it paces frames
    // but never looks for WebGL.
    struct Case {
        const char* setting;
        bool software;
        bool composited, watches, paces;
    };
    const Case cases[] = {
        {"", true, false, true, true},            // no GPU found: start without, watch
        {"", false, true, false, false},          // a GPU: the engine's defaults
        {"hardware", false, true, false, false},  // the game asked for compositing
        {"software", true, false, false, true},   // the game asked to stay without it
    };
    for (const Case& c : cases) {
        RenderingChoice choice(c.setting, c.software);
        EXPECT_EQ(choice.composited(), c.composited) << c.setting << c.software;
        EXPECT_EQ(choice.watchesForWebGL(), c.watches) << c.setting << c.software;
        EXPECT_EQ(choice.pacesFrames(), c.paces) << c.setting << c.software;
    }
}

TEST(RenderingChoice, TheFirstWebGLContextTurnsCompositingOnOnce) {
    RenderingChoice watched("", true);
    EXPECT_TRUE(watched.pageMadeWebGLContext());
    EXPECT_TRUE(watched.composited());
    // The result reports a change rather than a state, so a second context gives false while
    // compositing stays on.
    EXPECT_FALSE(watched.pageMadeWebGLContext());
    EXPECT_TRUE(watched.composited());

    RenderingChoice forced("software", true);
    EXPECT_FALSE(forced.pageMadeWebGLContext());
    EXPECT_FALSE(forced.composited());

    RenderingChoice already("", false);
    EXPECT_FALSE(already.pageMadeWebGLContext());
}

TEST(RenderingChoice, FramePeriodIsTheFastestScreensRefresh) {
    auto screen = [](double rate) {
        platform::Screen s;
        s.refreshRate = rate;
        return s;
    };
    EXPECT_DOUBLE_EQ(RenderingChoice::framePeriod({}), 1000.0 / 60);
    EXPECT_DOUBLE_EQ(RenderingChoice::framePeriod({screen(0)}), 1000.0 / 60);
    EXPECT_DOUBLE_EQ(RenderingChoice::framePeriod({screen(59.951)}), 1000.0 / 59.951);
    // The highest rate gives the shortest period: 144 Hz wins over 60 and 75, about 6.94 ms. With
    // no usable rate the period falls back to 1000 / 60.
    EXPECT_DOUBLE_EQ(RenderingChoice::framePeriod({screen(60), screen(144), screen(75)}),
                     1000.0 / 144);
    // What no screen refreshes at is ignored.
    EXPECT_DOUBLE_EQ(
        RenderingChoice::framePeriod({screen(-60), screen(1e9), screen(2),
                                      screen(std::numeric_limits<double>::quiet_NaN())}),
        1000.0 / 60);
}

}  // namespace
}  // namespace qm
