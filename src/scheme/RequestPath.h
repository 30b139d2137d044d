#pragma once

#include <string>
#include <string_view>

namespace qm {

// Where a request's path leads inside the served folder, decided by the text alone,
// before any file is touched.
struct RequestPath {
    enum class Kind {
        File,       // `filePath` lies strictly inside the root
        Forbidden,  // the path leads out of the root, or to the root itself
        NotFound,   // the path cannot name a file (a NUL byte in it)
    };
    Kind kind = Kind::NotFound;
    std::string filePath;

    // `root` is a standardised absolute path; `encodedPath` is the address's path with its
    // percent escapes.
    static RequestPath resolve(std::string_view root, std::string_view encodedPath);

    // The path of an absolute address as it is written, percent escapes and all: what follows
    // the scheme and the authority, up to the query or the fragment. It is taken as text, so an
    // address that a URI parser refuses ("game://app/100%.png") still names its own file, and
    // only an address without a path gets the default document.
    static std::string_view encodedPathOf(std::string_view address);

    // Percent escapes decoded to bytes; a "%" not followed by two hex digits stays as it is.
    static std::string percentDecode(std::string_view text);
};

}  // namespace qm
