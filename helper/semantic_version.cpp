#include "helper/semantic_version.h"

#include <algorithm>

namespace helper {
namespace {

constexpr std::size_t kLongestVersion = 128;

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifierCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// A number without leading zeros, or a lone "0".
bool isNumber(std::string_view text) {
    return isDigits(text) && (text.size() == 1 || text.front() != '0');
}

// One or more characters from [0-9A-Za-z-]; in a pre-release, an identifier made of digits
// alone is a number and may not start with "0".
bool isIdentifier(std::string_view text, bool preRelease) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), isIdentifierCharacter)) {
        return false;
    }
    return !preRelease || !isDigits(text) || isNumber(text);
}

// The pieces of `text` between full stops, `count` of them (any number when 0), each of which
// passes `valid`.
template <typename Valid>
bool piecesAre(std::string_view text, std::size_t count, Valid valid) {
    std::size_t pieces = 0;
    for (std::size_t start = 0;; ++pieces) {
        std::size_t end = text.find('.', start);
        if (!valid(text.substr(start, end - start))) return false;
        if (end == std::string_view::npos) return count == 0 || pieces + 1 == count;
        start = end + 1;
    }
}

}  // namespace

// MAJOR.MINOR.PATCH, then "-" and a pre-release, then "+" and build metadata.
bool semanticVersion(std::string_view text) {
    if (text.size() > kLongestVersion) return false;
    std::size_t plus = text.find('+');
    if (plus != std::string_view::npos && !piecesAre(text.substr(plus + 1), 0, [](auto piece) {
            return isIdentifier(piece, false);
        })) {
        return false;
    }
    std::string_view version = text.substr(0, plus);
    std::size_t dash = version.find('-');
    if (!piecesAre(version.substr(0, dash), 3, isNumber)) return false;
    return dash == std::string_view::npos || piecesAre(version.substr(dash + 1), 0, [](auto piece) {
               return isIdentifier(piece, true);
           });
}

}  // namespace helper
