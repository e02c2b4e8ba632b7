/*
 * Turns JSON text into an object and reads members from it under strict type, length and range
 * checks. The text passes the size limit, the guard's scan and the parser in that order, and a
 * refusal at one step keeps the later ones from running.
 */
#include "helper/json_reader.h"

#include <cmath>

#include "helper/failure.h"
#include "helper/json_guard.h"

namespace helper {
namespace {

// A power of two, so the double holds it exactly, and below the top of int64_t, so the cast in
// integer() cannot overflow.
constexpr double kLargestInteger = 4611686018427387904.0;  // 2^62

[[noreturn]] void invalid(const std::string& key) {
    throw Failure("FORMAT", "Invalid " + key);
}

}  // namespace

Json object(std::string_view bytes) {
    if (bytes.size() > kJsonLimit) throw Failure("FORMAT", "JSON too large");
    JSONGuard guard(bytes);
    guard.value(0);
    guard.ws();
    // Text after the first value is refused here: "{} x" stops at the x.
    if (!guard.atEnd()) throw Failure("FORMAT", "Expected JSON object");
    Json value = platform::parseJsonDocument(bytes);
    if (!value.is_object()) throw Failure("FORMAT", "Expected JSON object");
    return value;
}

std::string string(const Json& object, const std::string& key, std::size_t max) {
    auto member = object.find(key);
    if (member == object.end() || !member->is_string()) invalid(key);
    const auto& text = member->get_ref<const std::string&>();
    if (text.empty() || text.size() > max) invalid(key);
    return text;
}

std::int64_t integer(const Json& object, const std::string& key) {
    auto member = object.find(key);
    if (member == object.end() || !member->is_number()) invalid(key);
    double value = member->get<double>();
    // 1e3 passes as 1000; 1.5 fails because trunc gives 1, and -1 fails the sign test.
    if (!std::isfinite(value) || std::trunc(value) != value || value < 0 ||
        value > kLargestInteger) {
        invalid(key);
    }
    return static_cast<std::int64_t>(value);
}

bool hasText(const Json& object, const std::string& key, std::string_view wanted) {
    auto member = object.find(key);
    return member != object.end() && member->is_string() &&
           member->get_ref<const std::string&>() == wanted;
}

void fields(const Json& object, const std::set<std::string>& allowed) {
    for (const auto& member : object.items()) {
        if (!allowed.contains(member.key())) throw Failure("FORMAT", "Unexpected fields");
    }
}

std::string json(const Json& value) {
    return platform::writeJson(value);
}

}  // namespace helper
