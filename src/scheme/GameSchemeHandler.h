#pragma once

#include <string>

#include "common/UniqueFd.h"
#include "platform/URLSchemeHandler.h"
#include "scheme/ServedFile.h"

namespace qm::platform {
class ContentTypeRegistry;
}

namespace qm {

// A read-only HTTP-style file service over one folder, answering every request completely
// inside the call that delivers it.
class GameSchemeHandler final : public platform::URLSchemeHandler {
  public:
    // `root` is the folder to serve; it is kept standardised.
    GameSchemeHandler(std::string root, const platform::ContentTypeRegistry& registry,
                      ServedFile::Access access = ServedFile::Access::Map);

    void startURLSchemeTask(platform::URLSchemeTask& task) override;
    void stopURLSchemeTask(platform::URLSchemeTask& task) override;

    const std::string& root() const { return root_; }

    // Every answer from now on carries the headers that isolate the page from other origins,
    // which shared memory between the page and its workers needs. Before the first request.
    void isolateCrossOrigin() { isolated_ = true; }
    // The Content-Security-Policy header every answer carries from now on; none when empty.
    void setContentSecurityPolicy(std::string policy) {
        contentSecurityPolicy_ = std::move(policy);
    }

  private:
    void refuse(platform::URLSchemeTask& task, const std::string& url, int status);
    // The headers every answer carries whatever its status: the network policy, and the
    // isolation ones when asked.
    void addCommonHeaders(platform::HTTPResponse& response) const;

    std::string root_;
    // The served folder, open as a handle that the requests' files are opened beneath.
    UniqueFd rootFolder_;
    const platform::ContentTypeRegistry& registry_;
    const ServedFile::Access access_;
    bool isolated_ = false;
    std::string contentSecurityPolicy_;
};

}  // namespace qm
