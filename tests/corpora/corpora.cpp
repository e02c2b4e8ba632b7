/*
 * Finds a corpus folder below VELMORA_CORPORA and lists its regular files, sorting the names
 * because directory iteration has no specified order and tests should meet the files in the same
 * sequence everywhere.
 */
#include "corpora.h"

#include <algorithm>
#include <filesystem>

namespace corpora {

std::string folder(const std::string& name) {
    std::filesystem::path path = std::filesystem::path(VELMORA_CORPORA) / name;
    return std::filesystem::is_directory(path) ? path.string() : "";
}

std::vector<std::string> fileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace corpora
