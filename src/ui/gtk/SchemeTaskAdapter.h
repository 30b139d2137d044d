#pragma once

#include <optional>

#include <webkit/webkit.h>

#include "platform/URLSchemeHandler.h"
#include "ui/gtk/Holders.h"

namespace qm::gtk {

// One WebKitURISchemeRequest as the core's scheme task. The body is handed to WebKit as a
// slice of the core's bytes, without a copy, or as a stream that reads a range of an open file
// piece by piece.
class SchemeTaskAdapter final : public platform::URLSchemeTask {
  public:
    explicit SchemeTaskAdapter(WebKitURISchemeRequest* request);

    // Registers `handler` for `scheme` on the context; the context keeps a reference to it.
    static void registerScheme(WebKitWebContext* context, const std::string& scheme,
                               std::shared_ptr<platform::URLSchemeHandler> handler);

    std::optional<std::string> requestURL() const override;
    std::string requestPath() const override;
    std::optional<std::string> requestHeader(std::string_view name) const override;

    void didReceiveResponse(const platform::HTTPResponse& response) override;
    void didReceiveData(platform::ByteSlice body) override;
    void didReceiveFileData(UniqueFd file, std::uint64_t offset, std::uint64_t length) override;
    void didFinish() override;
    void didFailWithError(platform::URLError error) override;

  private:
    GObjectRef<WebKitURISchemeRequest> request_;
    std::optional<platform::HTTPResponse> response_;
    platform::ByteSlice body_;
    struct FileBody {
        UniqueFd file;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    std::optional<FileBody> fileBody_;
};

}  // namespace qm::gtk
