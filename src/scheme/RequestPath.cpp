#include "scheme/RequestPath.h"

#include <vector>

namespace qm {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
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

std::string standardizePath(std::string_view absolutePath) {
    std::vector<std::string_view> segments;
    std::size_t position = 0;
    while (position <= absolutePath.size()) {
        std::size_t slash = absolutePath.find('/', position);
        if (slash == std::string_view::npos) {
            slash = absolutePath.size();
        }
        std::string_view segment = absolutePath.substr(position, slash - position);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        position = slash + 1;
    }
    if (segments.empty()) {
        return "/";
    }
    std::string result;
    for (std::string_view segment : segments) {
        result += '/';
        result += segment;
    }
    return result;
}

bool liesStrictlyBelow(std::string_view path, std::string_view folder) {
    std::string prefix(folder);
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    return path.size() > prefix.size() && path.starts_with(prefix);
}

RequestPath RequestPath::resolve(std::string_view root, std::string_view encodedPath) {
    std::string path = percentDecode(encodedPath);
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    if (path.find('\0') != std::string::npos) {
        return {Kind::NotFound, {}};
    }
    // Without its leading "/", the path is relative to the root.
    std::string joined(root);
    joined += '/';
    joined.append(path, path.front() == '/' ? 1 : 0);
    std::string standardized = standardizePath(joined);

    if (!liesStrictlyBelow(standardized, root)) {
        return {Kind::Forbidden, {}};
    }
    return {Kind::File, std::move(standardized)};
}

}  // namespace qm
