/*
 * Looks for one fixed lower-case word in a text, so an empty text never matches.
 */
#include "installer/engine/photoshop_name.h"

#include <algorithm>

namespace installer {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool namesPhotoshop(std::string_view text) {
    constexpr std::string_view kName = "photoshop";
    // Only the text's side is folded, so kName must stay all lower-case.
    auto equalFolded = [](char a, char b) { return asciiLower(a) == b; };
    return std::search(text.begin(), text.end(), kName.begin(), kName.end(), equalFolded) !=
           text.end();
}

}  // namespace installer
