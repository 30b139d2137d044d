#include "scheme/GameSchemeHandler.h"

#include <fcntl.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/PathText.h"
#include "scheme/ByteRange.h"
#include "scheme/ContentTypes.h"
#include "scheme/RequestPath.h"

namespace qm {

namespace {

// A relative root is taken from the working folder; if even that can't be known, the root is
// kept as given and simply serves nothing.
std::string absolutePath(const std::string& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

}  // namespace

GameSchemeHandler::GameSchemeHandler(std::string root,
                                     const platform::ContentTypeRegistry& registry,
                                     ServedFile::Access access)
    : root_(PathText::standardize(absolutePath(root))),
      // Opened once: every request is opened beneath this very folder, even if its name
      // comes to mean another (an update putting a new build in its place, say).
      rootFolder_(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      registry_(registry),
      access_(access) {}

void GameSchemeHandler::startURLSchemeTask(platform::URLSchemeTask& task) {
    auto url = task.requestURL();
    if (!url) {
        task.didFailWithError(platform::URLError::BadAddress);
        return;
    }
    RequestPath path = RequestPath::resolve(root_, task.requestPath());
    if (path.kind == RequestPath::Kind::Forbidden) {
        refuse(task, *url, 403);
        return;
    }
    if (path.kind == RequestPath::Kind::NotFound) {
        refuse(task, *url, 404);
        return;
    }
    // A symbolic link inside the folder may point anywhere; only what really lies beneath it
    // is served, checked and opened in one step.
    std::string relative = path.filePath.substr(root_.size() == 1 ? 1 : root_.size() + 1);
    ServedFile::Opening opened = ServedFile::openBeneath(rootFolder_.get(), relative);
    if (!opened.file) {
        refuse(task, *url, opened.outside ? 403 : 404);
        return;
    }
    ServedFile* file = &*opened.file;

    std::int64_t length = file->size();
    platform::HTTPResponse response{*url, 200, "HTTP/1.1", {}};
    response.headerFields["Content-Type"] = ContentTypes::forFileName(path.filePath, registry_);
    response.headerFields["Accept-Ranges"] = "bytes";
    response.headerFields["Cache-Control"] = "no-cache";

    ByteRange sent{0, length};
    auto rangeHeader = task.requestHeader("Range");
    if (auto range = rangeHeader ? ByteRange::parse(*rangeHeader, length) : std::nullopt) {
        response.statusCode = 206;
        response.headerFields["Content-Range"] = "bytes " + std::to_string(range->start) + "-" +
                                                 std::to_string(range->end - 1) + "/" +
                                                 std::to_string(length);
        sent = *range;
    }
    if (access_ == ServedFile::Access::Read) {
        // The descriptor goes on with the answer; the bytes are read later, piece by piece.
        response.headerFields["Content-Length"] = std::to_string(sent.length());
        addCommonHeaders(response);
        task.didReceiveResponse(response);
        task.didReceiveFileData(std::move(*opened.file).takeDescriptor(),
                                static_cast<std::uint64_t>(sent.start),
                                static_cast<std::uint64_t>(sent.length()));
        task.didFinish();
        return;
    }
    auto body = file->mappedBytes(static_cast<std::size_t>(sent.start),
                                  static_cast<std::size_t>(sent.length()));
    if (!body) {
        // The file was cut short between opening and mapping: there is nothing whole to send.
        refuse(task, *url, 404);
        return;
    }
    response.headerFields["Content-Length"] = std::to_string(body->length);
    addCommonHeaders(response);

    task.didReceiveResponse(response);
    task.didReceiveData(std::move(*body));
    task.didFinish();
}

namespace {

// Cross-origin isolation: the page keeps its window to itself and loads nothing another origin
// hasn't allowed. Everything the game loads is its own, so neither takes anything from it.
constexpr std::pair<const char*, const char*> isolationHeaders[] = {
    {"Cross-Origin-Opener-Policy", "same-origin"},
    {"Cross-Origin-Embedder-Policy", "require-corp"},
};

}  // namespace

void GameSchemeHandler::addCommonHeaders(platform::HTTPResponse& response) const {
    if (!contentSecurityPolicy_.empty()) {
        response.headerFields["Content-Security-Policy"] = contentSecurityPolicy_;
    }
    if (isolated_) {
        for (const auto& [name, value] : isolationHeaders) {
            response.headerFields[name] = value;
        }
    }
}

void GameSchemeHandler::stopURLSchemeTask(platform::URLSchemeTask&) {
    // Every task is finished inside its start call, so none is ever in progress here.
}

void GameSchemeHandler::refuse(platform::URLSchemeTask& task, const std::string& url, int status) {
    platform::HTTPResponse response{url, status, "HTTP/1.1", {{"Content-Length", "0"}}};
    addCommonHeaders(response);
    task.didReceiveResponse(response);
    task.didReceiveData({});
    task.didFinish();
}

}  // namespace qm
