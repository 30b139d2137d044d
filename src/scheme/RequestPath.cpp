/*
 * Turns the path of a request into a file path by text alone. An address is first cut down to its
 * still encoded path; resolving then decodes it, joins it to the root, standardises the result and
 * compares that with the root.
 */
#include "scheme/RequestPath.h"

#include "common/PathText.h"
#include "common/Text.h"

namespace qm {

std::string RequestPath::percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each escape is decoded once, and its result is not looked at again: "%2541" gives "%41",
        // not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = text::hexDigitValue(text[i + 1]);
            int low = text::hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

std::string_view RequestPath::encodedPathOf(std::string_view address) {
    std::size_t colon = address.find(':');
    // A colon after the first "/", "?" or "#" is no scheme's end, so "/a:b" keeps its whole text.
    if (colon != std::string_view::npos && colon < address.find_first_of("/?#")) {
        address.remove_prefix(colon + 1);
    }
    if (address.starts_with("//")) {
        std::size_t authorityEnd = address.find_first_of("/?#", 2);
        address.remove_prefix(authorityEnd == std::string_view::npos ? address.size()
                                                                     : authorityEnd);
    }
    return address.substr(0, address.find_first_of("?#"));
}

RequestPath RequestPath::resolve(std::string_view root, std::string_view encodedPath) {
    // Decoding comes before standardising, so that "%2e%2e" is treated as ".." there.
    std::string path = percentDecode(encodedPath);
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    // Only the decoded text can show a NUL that was written as "%00".
    if (path.find('\0') != std::string::npos) {
        return {Kind::NotFound, {}};
    }
    // Without its leading "/", the path is relative to the root.
    std::string joined(root);
    joined += '/';
    joined.append(path, path.front() == '/' ? 1 : 0);
    std::string standardized = PathText::standardize(joined);

    if (!PathText::liesStrictlyBelow(standardized, root)) {
        return {Kind::Forbidden, {}};
    }
    return {Kind::File, std::move(standardized)};
}

}  // namespace qm
