// The numeric-aware version order and the helper's semantic version test on generated texts.
// The order must be reflexive, antisymmetric and transitive on every three texts, and agree
// with the numbers of plain MAJOR.MINOR.PATCH versions. The semantic version test must agree
// with the regular expression that Semantic Versioning 2.0.0 publishes (within its length
// limit of 128 bytes).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <compare>
#include <cstdlib>
#include <regex>
#include <string>

#include "helper/semantic_version.h"
#include "platform/version_order.h"

namespace {

using platform::compareVersions;

void require(bool holds) {
    if (!holds) std::abort();
}

bool isSemanticVersion(const std::string& text) {
    static const std::regex kGrammar(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)");
    return text.size() <= 128 && std::regex_match(text, kGrammar);
}

// Numbers without leading zeros: the longer is larger, equal lengths compare as text.
std::weak_ordering compareNumbers(const std::string& left, const std::string& right) {
    if (left.size() != right.size()) return left.size() <=> right.size();
    return left.compare(right) <=> 0;
}

// MAJOR.MINOR.PATCH of a semantic version without pre-release or build, else nothing.
bool plainNumbers(const std::string& text, std::array<std::string, 3>& numbers) {
    if (!helper::semanticVersion(text) || text.find_first_of("-+") != std::string::npos) {
        return false;
    }
    std::size_t first = text.find('.'), second = text.find('.', first + 1);
    numbers = {text.substr(0, first), text.substr(first + 1, second - first - 1),
               text.substr(second + 1)};
    return true;
}

void checkAgainstNumbers(const std::string& left, const std::string& right) {
    std::array<std::string, 3> a, b;
    if (!plainNumbers(left, a) || !plainNumbers(right, b)) return;
    std::weak_ordering expected = std::weak_ordering::equivalent;
    for (std::size_t i = 0; i < 3 && expected == 0; ++i) expected = compareNumbers(a[i], b[i]);
    require(compareVersions(left, right) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::array<std::string, 3> texts;
    for (auto& text : texts) text = provider.ConsumeRandomLengthString(256);
    for (const auto& text : texts) {
        require(compareVersions(text, text) == 0);
        require(helper::semanticVersion(text) == isSemanticVersion(text));
    }
    const auto& [a, b, c] = texts;
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &c}, std::pair{&a, &c}}) {
        require(compareVersions(*x, *y) == (0 <=> compareVersions(*y, *x)));
        checkAgainstNumbers(*x, *y);
    }
    // Transitivity, in each order of the three.
    std::array<const std::string*, 3> order{&a, &b, &c};
    std::sort(order.begin(), order.end());
    do {
        const auto& [x, y, z] = order;
        if (compareVersions(*x, *y) <= 0 && compareVersions(*y, *z) <= 0) {
            require(compareVersions(*x, *z) <= 0);
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return 0;
}
