#include "scheme/GameSchemeHandler.h"

#include <filesystem>
#include <system_error>

#include "common/PathText.h"
#include "scheme/ByteRange.h"
#include "scheme/ContentTypes.h"
#include "scheme/RequestPath.h"

namespace qm {

namespace {

std::string realPath(const std::string& path) {
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    return error ? std::string() : resolved.string();
}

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
    : root_(PathText::standardize(absolutePath(root))), registry_(registry), access_(access) {
    realRoot_ = realPath(root_);
    if (realRoot_.empty()) {
        realRoot_ = root_;
    }
}

void GameSchemeHandler::startURLSchemeTask(platform::URLSchemeTask& task) {
    auto url = task.requestURL();
    if (!url) {
        task.didFailWithError({"NSURLErrorDomain", platform::URLError::BadURL});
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
    // A symbolic link inside the folder may point anywhere; serve only what really lies below.
    std::string real = realPath(path.filePath);
    if (real.empty()) {
        refuse(task, *url, 404);
        return;
    }
    // Resolved again for each request: a root given as an open folder's /proc/self/fd entry
    // follows that folder when an update moves it aside.
    std::string realRoot = realPath(root_);
    if (!PathText::liesStrictlyBelow(real, realRoot.empty() ? realRoot_ : realRoot)) {
        refuse(task, *url, 403);
        return;
    }
    auto file = ServedFile::open(real);
    if (!file) {
        refuse(task, *url, 404);
        return;
    }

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
    auto body = file->bytes(access_, static_cast<std::size_t>(sent.start),
                            static_cast<std::size_t>(sent.length()));
    if (!body) {
        // The file was cut short between opening and reading: there is nothing whole to send.
        refuse(task, *url, 404);
        return;
    }
    response.headerFields["Content-Length"] = std::to_string(body->length);

    task.didReceiveResponse(response);
    task.didReceiveData(std::move(*body));
    task.didFinish();
}

void GameSchemeHandler::stopURLSchemeTask(platform::URLSchemeTask&) {
    // Every task is finished inside its start call, so none is ever in progress here.
}

void GameSchemeHandler::refuse(platform::URLSchemeTask& task, const std::string& url, int status) {
    task.didReceiveResponse({url, status, "HTTP/1.1", {{"Content-Length", "0"}}});
    task.didReceiveData({});
    task.didFinish();
}

}  // namespace qm
