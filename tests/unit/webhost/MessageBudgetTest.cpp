#include "webhost/MessageBudget.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr std::size_t most = platform::ScriptMessage::maxBodyBytes;

TEST(MessageBudget, TheTextsBeingHandledShareOneBudget) {
    MessageBudget budget;
    // Four of the longest messages fit; the next is refused, a small one too.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(budget.admit(most)) << i;
    }
    EXPECT_FALSE(budget.couldAdmit(1));
    EXPECT_FALSE(budget.admit(1));
    // One handled makes room for as much again, and no more.
    budget.release(most);
    EXPECT_TRUE(budget.couldAdmit(most));
    EXPECT_TRUE(budget.admit(most - 10));
    EXPECT_TRUE(budget.admit(10));
    EXPECT_FALSE(budget.admit(1));
    for (int i = 0; i < 4; ++i) {
        budget.release(most);
    }
    EXPECT_EQ(budget.inFlight(), 0u);
    // Longer than any message may be is refused even with the budget untouched; asking
    // counts nothing, and releasing more than was counted never wraps around.
    EXPECT_FALSE(budget.couldAdmit(most + 1));
    EXPECT_FALSE(budget.admit(most + 1));
    budget.release(5);
    EXPECT_EQ(budget.inFlight(), 0u);
}

}  // namespace
}  // namespace qm
