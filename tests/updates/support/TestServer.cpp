/*
 * Runs the Python fixture as a child process and reads its port and CA file from the first line it
 * prints. When a step fails, port_ stays 0, which running() reports instead of an exception. The
 * destructor interrupts the child and waits for it, so no zombie is left.
 */
#include "support/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <vector>

extern char** environ;

namespace qm::updates::test {

TestServer::TestServer(const std::string& root) {
    int out[2];
    if (::pipe(out) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = std::string(QM_UPDATE_FIXTURES) + "/https_server.py";
    std::vector<char*> argv = {const_cast<char*>("python3"), script.data(),
                               const_cast<char*>(root.c_str()), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) {
        // Keeps the destructor from signalling a process that never started.
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed by now, so a child that exits without printing gives end of
    // file here rather than an endless wait.
    std::FILE* reader = ::fdopen(out[0], "r");
    char line[4096] = "";
    if (reader != nullptr && std::fgets(line, sizeof line, reader) != nullptr) {
        std::istringstream fields(line);
        // A line "40123 /tmp/ca.pem" sets port_ to 40123 and caFile_ to the path.
        fields >> port_ >> caFile_;
    }
    if (reader != nullptr) {
        std::fclose(reader);
    }
}

TestServer::~TestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGINT);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string TestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

// With sin_port left at 0 the kernel picks a free port, getsockname reads it back, and closing the
// socket releases it.
int TestServer::closedPort() {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(listener);
    return ntohs(address.sin_port);
}

}  // namespace qm::updates::test
