#include "ui/gtk/AnswerOnce.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::gtk {
namespace {

TEST(AnswerOnce, AnsweredOnceWhateverHappensAndDroppedMeansTheUnansweredValue) {
    std::vector<std::string> heard;
    auto listen = [&heard](std::string value) { heard.push_back(value); };
    {
        AnswerOnce<std::string> answer(listen, "no value");
        answer("null");
        answer("again");  // a second answer is no answer
    }
    EXPECT_EQ(heard, std::vector<std::string>{"null"});

    heard.clear();
    {
        // A reply nobody sent: the page's promise still settles, with no value.
        AnswerOnce<std::string> dropped(listen, "no value");
    }
    EXPECT_EQ(heard, std::vector<std::string>{"no value"});

    bool confirmed = true;
    {
        AnswerOnce<bool> dialog([&confirmed](bool value) { confirmed = value; }, false);
    }
    EXPECT_FALSE(confirmed) << "a confirm dialog that goes unanswered answers false";
}

}  // namespace
}  // namespace qm::gtk
