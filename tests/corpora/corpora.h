// Where the public corpora live, and their files.
#pragma once

#include <string>
#include <vector>

namespace corpora {

// The corpus folder `name` under VELMORA_CORPORA, or "" when it is absent.
std::string folder(const std::string& name);

// The names of the regular files in `folder`, sorted.
std::vector<std::string> fileNames(const std::string& folder);

}  // namespace corpora

// Skips the test, saying where the corpus was looked for, when `folder` is "".
#define SKIP_WITHOUT_CORPUS(folder, name)                                                \
    if ((folder).empty())                                                                \
    GTEST_SKIP() << "public corpus " << (name) << " not found under " << VELMORA_CORPORA \
                 << " (set VELMORA_CORPORA)"
