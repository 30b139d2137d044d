// The path of every game:// request is page-controlled text; whatever it says, a file it
// resolves to must lie inside the served folder.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "common/PathText.h"
#include "scheme/RequestPath.h"

namespace {

// The root has no trailing slash. The checks below spell it out again as "/srv/web/", so the two
// must change together.
constexpr std::string_view root = "/srv/web";

// Looks at whole segments, so it also catches what the substring searches miss at the end of a
// path: "/srv/web/.." holds no "/../", yet its last segment is "..".
bool hasEmptyOrDotSegment(std::string_view path) {
    std::size_t position = 1;  // past the leading "/"
    // Position may equal the size: for "/a/" the last round starts at 3 and finds the empty
    // segment after the final slash.
    while (position <= path.size()) {
        std::size_t slash = path.find('/', position);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        std::string_view segment = path.substr(position, slash - position);
        if (segment.empty() || segment == "." || segment == "..") {
            return true;
        }
        position = slash + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    std::string_view encoded(reinterpret_cast<const char*>(data), size);

    require(qm::RequestPath::percentDecode(encoded).size() <= encoded.size(),
            "decoding grew the text");

    qm::RequestPath resolved = qm::RequestPath::resolve(root, encoded);
    // Every kind but File must leave filePath empty; the checks after this block hold for a
    // resolved file alone.
    if (resolved.kind != qm::RequestPath::Kind::File) {
        require(resolved.filePath.empty(), "a refusal carries a path");
        return 0;
    }
    const std::string& path = resolved.filePath;
    // The closing slash matters: "/srv/website/x" starts with the root's text but lies outside it.
    require(path.starts_with("/srv/web/"), "file outside the root");
    require(path.size() > std::string_view("/srv/web/").size(), "file is the root itself");
    require(path.find("/../") == std::string::npos, "\"/../\" left in the path");
    require(path.find("/./") == std::string::npos, "\"/./\" left in the path");
    require(path.find("//") == std::string::npos, "\"//\" left in the path");
    require(path.back() != '/', "path ends in a separator");
    require(!hasEmptyOrDotSegment(path), "an empty, \".\" or \"..\" segment left");
    require(path.find('\0') == std::string::npos, "a NUL would cut the path short");
    require(qm::PathText::standardize(path) == path, "path is not standardised");
    return 0;
}
