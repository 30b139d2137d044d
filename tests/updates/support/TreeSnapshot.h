#pragma once

#include <map>
#include <string>

namespace qm::updates::test {

// Every entry under a folder with its kind, mode and bytes (or link target), so two
// snapshots are equal exactly when the trees are byte-identical.
std::map<std::string, std::string> snapshotTree(const std::string& root);

// The names directly inside a folder.
std::map<std::string, bool> namesIn(const std::string& folder);

}  // namespace qm::updates::test
