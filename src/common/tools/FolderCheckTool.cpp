// Says whether a folder holds one application alone, by the same list of the application's own
// files the updater keeps to: the package checks ask it of a package's tree, so the list is
// written once, in ApplicationFolder.
//
//   quillmere-folder-check FOLDER APPLICATION_ID
//
// Prints the first entry of FOLDER that is not the application's and ends with status 1, or
// prints nothing and ends with 0. A usage mistake ends with 2.
#include <cstdio>
#include <string>

#include "common/ApplicationFolder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER APPLICATION_ID\n", argv[0]);
        return 2;
    }
    auto foreign = qm::ApplicationFolder::firstForeignEntry(argv[1], argv[2]);
    if (!foreign) {
        return 0;
    }
    std::printf("%s\n", foreign->c_str());
    return 1;
}
