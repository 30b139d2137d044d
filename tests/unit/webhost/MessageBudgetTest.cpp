#include "webhost/MessageBudget.h"

#include <gtest/gtest.h>

#include "common/LaunchOptions.h"
#include "fake/FakePlatform.h"
#include "webhost/GameShell.h"

namespace qm {
namespace {

constexpr std::size_t most = platform::ScriptMessage::maxBodyBytes;

TEST(MessageBudget, MessagesReadTogetherShareOneBudget) {
    MessageBudget budget;
    // Four of the longest messages fit; the next is refused, a small one still fits the rest.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(budget.admit(most)) << i;
    }
    EXPECT_FALSE(budget.admit(most));
    EXPECT_FALSE(budget.admit(1));
    budget.settle();
    EXPECT_TRUE(budget.admit(most - 10));
    EXPECT_TRUE(budget.admit(10));
    // Longer than any message may be is refused even with the budget untouched.
    budget.settle();
    EXPECT_FALSE(budget.admit(most + 1));
    EXPECT_EQ(budget.inFlight(), 0u);
}

TEST(MessageBudget, TheShellSettlesItOnceTheMainLoopIsIdle) {
    fake::FakePlatform platform;
    auto shell = *GameShell::create(platform, LaunchOptions({}), "linux", false);
    int read = 0;
    for (int i = 0; i < 40; ++i) {
        read += shell->mayReadMessage(most) ? 1 : 0;
    }
    EXPECT_EQ(read, 4);
    EXPECT_EQ(platform.fakeQueue.pending(), 1u);  // one settling, however many were read
    platform.fakeQueue.advance(0);
    EXPECT_TRUE(shell->mayReadMessage(most));
}

}  // namespace
}  // namespace qm
