// What the JSON reader refuses before it builds a document.
#include <gtest/gtest.h>

#include <string>

#include "platform/json.h"

namespace {

TEST(JsonShape, RefusesNulBytesAndDeepNesting) {
    auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const std::string refused[] = {
        std::string("{\"a\":1}\0garbage", 15),
        std::string("{\"a\":\"b\0c\"}", 11),
        nested(platform::kJsonDeepest + 1),
        "{\"a\":" + nested(1000000) + "}",
    };
    for (const auto& text : refused) {
        EXPECT_THROW(platform::parseJsonDocument(text), platform::Json::parse_error);
    }
    // Brackets inside strings are text, escaped quotes do not end a string, and an escaped
    // NUL is a character like any other.
    const std::string accepted[] = {
        nested(platform::kJsonDeepest),
        "{\"a\":\"" + std::string(1000, '[') + "\\\"[\"}",
        "[\"\\u0000\"]",
    };
    for (const auto& text : accepted) EXPECT_NO_THROW(platform::parseJsonDocument(text)) << text;
}

}  // namespace
