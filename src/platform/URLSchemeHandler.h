#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/UniqueFd.h"
#include "platform/Bytes.h"

namespace qm::platform {

struct HTTPResponse {
    std::string url;
    int statusCode = 200;
    std::string httpVersion = "HTTP/1.1";
    std::map<std::string, std::string> headerFields;
};

// Why a request is answered with a failure instead of a response.
enum class URLError {
    BadAddress,  // the request has no address that can be read
};

// One request to a custom scheme, answered by didReceiveResponse, didReceiveData or
// didReceiveFileData, and didFinish; or by didFailWithError alone.
class URLSchemeTask {
  public:
    virtual ~URLSchemeTask() = default;
    // The request's whole address, when it has one.
    virtual std::optional<std::string> requestURL() const = 0;
    // The address's path as it stands, percent escapes still in it.
    virtual std::string requestPath() const = 0;
    // A request header, the name compared without regard to case.
    virtual std::optional<std::string> requestHeader(std::string_view name) const = 0;

    virtual void didReceiveResponse(const HTTPResponse& response) = 0;
    virtual void didReceiveData(ByteSlice body) = 0;
    // The body is the bytes [offset, offset + length) of an open file, read a piece at a time
    // as the web view wants them, so a body of any size costs a piece of memory. The file is
    // the one already opened and checked for the request; it is never opened again by name.
    virtual void didReceiveFileData(UniqueFd file, std::uint64_t offset, std::uint64_t length) = 0;
    virtual void didFinish() = 0;
    virtual void didFailWithError(URLError error) = 0;
};

class URLSchemeHandler {
  public:
    virtual ~URLSchemeHandler() = default;
    virtual void startURLSchemeTask(URLSchemeTask& task) = 0;
    virtual void stopURLSchemeTask(URLSchemeTask& task) = 0;
};

}  // namespace qm::platform
