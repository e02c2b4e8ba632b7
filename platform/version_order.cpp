#include "platform/version_order.h"

namespace platform {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit run at `position`, without its leading zeros; `position` moves past the run.
std::string_view digitRun(std::string_view text, std::size_t& position) {
    while (position < text.size() && text[position] == '0') ++position;
    std::size_t start = position;
    while (position < text.size() && isDigit(text[position])) ++position;
    return text.substr(start, position - start);
}

// Numeric order of two digit runs without leading zeros: the longer is larger, runs of one
// length compare as text.
std::weak_ordering compareNumbers(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return left.size() <=> right.size();
    return left.compare(right) <=> 0;
}

}  // namespace

std::weak_ordering compareVersions(std::string_view left, std::string_view right) {
    std::size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            std::weak_ordering order = compareNumbers(digitRun(left, i), digitRun(right, j));
            if (order != 0) return order;
            continue;
        }
        auto a = static_cast<unsigned char>(left[i++]);
        auto b = static_cast<unsigned char>(right[j++]);
        if (a != b) return a <=> b;
    }
    return (left.size() - i) <=> (right.size() - j);
}

}  // namespace platform
