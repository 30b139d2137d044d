// The old build's watch over the new build's first start, with a child process standing in for
// the new build: however it dies before its page loads, the old build comes back.
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "support/EngineRig.h"
#include "support/TestArchive.h"
#include "updates/engine/FirstStartWatch.h"
#include "updates/engine/InstallLock.h"
#include "updates/engine/StagedBuild.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates::test {
namespace {

namespace fs = std::filesystem;
using Verdict = FirstStartWatch::Verdict;

class Watch : public EngineRig {
  protected:
    void install() {
        offer("2", TestArchive::build("2", applicationId).bytes());
        user_->choice = UpdateChoice::Install;
        ASSERT_EQ(runCycle().back(), "installing 2");
        engine_.reset();
        staging_ = UpdateState::load(UpdateState::pathIn(state_)).pending->staging;
    }

    // A process that does `behave` as the new build would, and a pidfd for it.
    void startNewBuild(void (*behave)()) {
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            behave();
            ::_exit(0);
        }
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
        ASSERT_GE(pidfd_, 0);
    }

    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
            child_ = 0;
        }
        if (pidfd_ >= 0) {
            ::close(pidfd_);
            pidfd_ = -1;
        }
        EngineRig::TearDown();
    }

    Verdict watch() {
        FirstStartWatch watcher(
            config_, [this](const std::string& line) { lines_.push_back(line); },
            FirstStartWatch::Timing{std::chrono::seconds(1), std::chrono::seconds(1),
                                    std::chrono::milliseconds(20)});
        return watcher.watch(pidfd_);
    }

    UpdateState state() const { return UpdateState::load(UpdateState::pathIn(state_)); }

    std::string staging_;
    pid_t child_ = 0;
    int pidfd_ = -1;
    std::vector<std::string> lines_;
};

TEST_F(Watch, ANewBuildThatDiesBeforeItsPageIsRolledBackFromOutsideIt) {
    struct Case {
        const char* name;
        void (*behave)();
        std::string why;
    } cases[] = {
        {"exits at once", [] { ::_exit(1); }, "ended before loading its page at its first start"},
        {"killed by a signal", [] { std::raise(SIGKILL); },
         "ended before loading its page at its first start"},
        {"never loads its page", [] { ::pause(); },
         "did not load its page within 1 seconds at its first start"},
        {"ignores the quit request too",
         [] {
             std::signal(SIGTERM, SIG_IGN);
             ::pause();
         },
         "did not load its page within 1 seconds at its first start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        lines_.clear();
        install();
        startNewBuild(c.behave);
        EXPECT_EQ(watch(), Verdict::RolledBack);
        EXPECT_EQ(StagedBuild::buildIn(app_), "1");
        EXPECT_FALSE(state().pending);
        EXPECT_EQ(state().badBuilds, std::vector<std::string>{"2"});
        EXPECT_EQ(state().lastInstall->result, "rolled back");
        EXPECT_FALSE(fs::exists(staging_));
        EXPECT_EQ(lines_, std::vector<std::string>{"Build 2 " + c.why +
                                                   "; build 1 is back in its place, and build 2 "
                                                   "won't be offered again"});
        // A build that missed its window is ended, not left running beside the old one.
        int status = 0;
        EXPECT_EQ(::waitpid(child_, &status, WNOHANG), child_);
        child_ = 0;
    }
}

TEST_F(Watch, ANewBuildThatProvesItselfIsLeftAlone) {
    install();
    startNewBuild([] { ::pause(); });
    std::thread page([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // What the new build's first page load writes.
        ASSERT_TRUE(UpdateState::update(UpdateState::pathIn(state_),
                                        [](UpdateState& s) { s.pending.reset(); }));
    });
    EXPECT_EQ(watch(), Verdict::Settled);
    page.join();
    EXPECT_EQ(StagedBuild::buildIn(app_), "2");
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(::waitpid(child_, nullptr, WNOHANG), 0) << "still running";
}

TEST_F(Watch, ANewBuildThatStillProvesItselfKeepsTheDecision) {
    // Its code runs and holds the install lock while proving: the watcher, finding the process
    // gone but the lock held (by a copy that took over), leaves the decision to the next start.
    install();
    auto lock = InstallLock::acquire(state_);
    ASSERT_TRUE(lock);
    startNewBuild([] { ::_exit(1); });
    EXPECT_EQ(watch(), Verdict::Undecided);
    EXPECT_EQ(StagedBuild::buildIn(app_), "2");
    EXPECT_TRUE(state().pending);
}

}  // namespace
}  // namespace qm::updates::test
