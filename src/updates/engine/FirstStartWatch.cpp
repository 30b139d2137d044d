#include "updates/engine/FirstStartWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <linux/close_range.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>

#include "common/UniqueFd.h"
#include "updates/engine/InstallProof.h"
#include "updates/engine/StagedBuild.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates {

namespace {

std::int64_t wallClock() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Whether the process behind the pidfd ended within the time.
bool endsWithin(int pidfd, std::chrono::milliseconds time) {
    pollfd ended{pidfd, POLLIN, 0};
    int ready = ::poll(&ended, 1, static_cast<int>(time.count()));
    return ready > 0;
}

void sendSignal(int pidfd, int number) {
    ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0);
}

}  // namespace

FirstStartWatch::FirstStartWatch(UpdateEngineConfig config, Log log, Timing timing)
    : config_(std::move(config)), log_(std::move(log)), timing_(timing) {}

FirstStartWatch::Verdict FirstStartWatch::watch(int pidfd) const {
    std::string path = UpdateState::pathIn(config_.stateFolder);
    auto pending = UpdateState::load(path).pending;
    if (!pending || !StagedBuild::isStagingFor(pending->staging, config_.applicationFolder)) {
        return Verdict::Settled;
    }
    const std::string build = pending->build;
    const std::string staging = pending->staging;
    const std::int64_t watchedFrom = wallClock();
    // The new build's own code (if it runs) records its start and clears the install once
    // proven; whatever else clears it (a rollback elsewhere) ends the watch too.
    auto stillPending = [&](std::int64_t& startedAt) {
        auto now = UpdateState::load(path).pending;
        if (!now || now->build != build || now->staging != staging) {
            return false;
        }
        startedAt = now->startedAt;
        return true;
    };
    std::string why;
    for (;;) {
        std::int64_t startedAt = 0;
        if (!stillPending(startedAt)) {
            return Verdict::Settled;
        }
        if (endsWithin(pidfd, timing_.tick)) {
            why = "ended before loading its page at its first start";
            break;
        }
        std::int64_t deadline =
            std::max(watchedFrom, startedAt) + (timing_.window + timing_.grace).count();
        if (wallClock() >= deadline) {
            why = "did not load its page within " + std::to_string(timing_.window.count()) +
                  " seconds at its first start";
            // A quit request first (it has no match to lose); then it is ended outright.
            sendSignal(pidfd, SIGTERM);
            if (!endsWithin(pidfd, timing_.grace)) {
                sendSignal(pidfd, SIGKILL);
                endsWithin(pidfd, timing_.grace);
            }
            break;
        }
    }
    // It may have proven itself just before it ended; the rollback looks again under the
    // install lock, which the ended process has let go of (a moment later, for its children).
    InstallProof proof(config_, log_);
    auto waited = std::chrono::milliseconds(0);
    for (;;) {
        switch (proof.rollBackFailedStart(build, why, wallClock())) {
            case InstallProof::Watched::Settled:
                return Verdict::Settled;
            case InstallProof::Watched::RolledBack:
                return Verdict::RolledBack;
            case InstallProof::Watched::Busy:
                break;
        }
        if (waited >= timing_.grace) {
            return Verdict::Undecided;
        }
        std::this_thread::sleep_for(timing_.tick);
        waited += timing_.tick;
    }
}

void FirstStartWatch::spawn(const std::function<void()>& startOld) const {
    std::string path = UpdateState::pathIn(config_.stateFolder);
    auto pending = UpdateState::load(path).pending;
    if (!pending || pending->startedAt != 0) {
        return;
    }
    // Should the watch itself be cut short (a power cut), whoever puts the old tree back by
    // hand has the next start record the new build as rolled back, not as never installed.
    // Best effort: without it that start says "interrupted", and the watch goes on anyway.
    (void)UpdateState::update(path, [](UpdateState& state) {
        if (state.pending) {
            state.pending->launchedAt = wallClock();
        }
    });
    // A pidfd follows this process through its exec into the new build.
    UniqueFd self(static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0)));
    if (!self) {
        return;
    }
    // Forked twice, so the watcher is nobody's child here: the new build never waits for it,
    // and it never lingers as a zombie under it.
    pid_t middle = ::fork();
    if (middle < 0) {
        return;
    }
    if (middle > 0) {
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        return;
    }
    if (::fork() != 0) {
        ::_exit(0);
    }
    // The watcher: out of the terminal's reach (a Ctrl+C meant for the game), with default
    // signal handling, and with only the standard streams (which the old build, if it comes
    // back, writes to) and the pidfd.
    ::setsid();
    // The system log's connection goes with the other descriptors, and is made again when
    // the watcher has a line to write.
    ::closelog();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) {
        std::signal(number, SIG_DFL);
    }
    int pidfd = ::dup2(self.get(), 3);
    ::close_range(4, ~0U, 0);
    Verdict verdict = pidfd == 3 ? watch(pidfd) : Verdict::Undecided;
    ::close(3);
    if (verdict == Verdict::RolledBack) {
        startOld();
    }
    ::_exit(0);
}

}  // namespace qm::updates
