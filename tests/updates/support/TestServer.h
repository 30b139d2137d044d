#pragma once

#include <sys/types.h>
#include <string>

namespace qm::updates::test {

// fixtures/https_server.py on a free loopback port, serving the files of root over HTTPS
// with a CA made for this run.
class TestServer {
  public:
    explicit TestServer(const std::string& root);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool running() const { return port_ != 0; }
    std::string url(const std::string& path) const;
    const std::string& caFile() const { return caFile_; }
    int port() const { return port_; }

    // A loopback port where nothing listens.
    static int closedPort();

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string caFile_;
};

}  // namespace qm::updates::test
