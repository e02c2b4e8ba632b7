#include "helper/semantic_version.h"

#include <regex>

namespace helper {
namespace {

constexpr std::size_t kLongest = 128;

bool hasLeadingZero(std::string_view identifier) {
    bool digitsOnly = identifier.find_first_not_of("0123456789") == std::string_view::npos;
    return digitsOnly && identifier.size() > 1 && identifier.front() == '0';
}

}  // namespace

bool semanticVersion(std::string_view text) {
    static const std::regex pattern(
        "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)"
        "(-[0-9A-Za-z-]+(\\.[0-9A-Za-z-]+)*)?(\\+[0-9A-Za-z-]+(\\.[0-9A-Za-z-]+)*)?$");
    if (text.size() > kLongest || !std::regex_match(text.begin(), text.end(), pattern)) {
        return false;
    }
    std::string_view version = text.substr(0, text.find('+'));
    auto dash = version.find('-');
    if (dash == std::string_view::npos) return true;
    std::string_view preRelease = version.substr(dash + 1);
    for (std::size_t start = 0;;) {
        auto end = preRelease.find('.', start);
        if (hasLeadingZero(preRelease.substr(start, end - start))) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace helper
