#include "common/Failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/Texts.h"

namespace qm {
namespace {

TEST(Failure, ThePatternIsFilledAndNoValueIsReadAsOne) {
    struct Case {
        Failure failure;
        std::string expected;
    };
    for (const Case& c : {
             Case{Failure("couldn't lock %s: %s", {"/tmp/a%s", "100% full"}),
                  "couldn't lock /tmp/a%s: 100% full"},
             // A clause inside a clause, as a refused archive entry is told.
             Case{Failure("the update archive was refused: %s",
                          {Failure("%s is a hard link", {"\"%2$s\""})}),
                  "the update archive was refused: \"%2$s\" is a hard link"},
             // Words given as they stand are never a pattern, whatever they hold.
             Case{Failure(std::string("100%% done %s")), "100%% done %s"},
             Case{Failure("server %s"), "server %s"},
             Case{Failure("couldn't open %s: %s", {"/x", Failure::ofSystemError(ENOENT)}),
                  "couldn't open /x: No such file or directory"},
         }) {
        EXPECT_EQ(c.failure.description(), c.expected);
        // Under C there is no catalogue: the window shows the log's English.
        EXPECT_EQ(c.failure.shown(), c.expected);
    }
}

}  // namespace
}  // namespace qm
