// The fast reader builds exactly the library's value, numbers of the same kind included, from
// the texts large signed documents are made of, and declines every text the library refuses
// or reads in a way of its own; through parseJsonDocument, a declined text still gets the
// library's value or its error.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/fast_json.h"
#include "platform/json.h"
#include "support/support.h"

namespace {

using platform::Json;

TEST(FastJson, ReadsWellFormedTextsAsTheLibraryDoes) {
    const std::string texts[] = {
        R"({"b":1,"a":[true,false,null],"c":{},"d":[],"e":{"f":[[{}]]}})",
        " \t\n\r{ \"a\" : [ 1 , 2 ] ,\n\"b\" : { } } \r\n",
        // Every integer that fits 64 bits keeps its kind; beyond, the nearest double.
        "[0,-0,1,-1,18446744073709551615,-9223372036854775808,18446744073709551616,"
        "-9223372036854775809,123456789012345678901234567890]",
        "[1.5,-0.0,0.1,1e2,1E-2,2.5e+3,-1.7976931348623157e308,5e-324,4.9e-324]",
        R"(["plain","\"\\\/\b\f\n\r\t","\u00e9\u20AC\ud83d\ude00\u0000","\u007f"])",
        "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF\x7F\"]",
        // A quote after an even number of backslashes ends the string.
        R"(["a\\","b\\\"c\\\\",""])",
        // A repeated name takes the later value.
        R"({"a":1,"b":2,"a":[3]})",
    };
    for (const auto& text : texts) {
        std::optional<Json> read = platform::readWellFormedJson(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(testsupport::typedJson(*read), testsupport::typedJson(Json::parse(text))) << text;
    }
}

TEST(FastJson, DeclinesWhatTheLibraryRefusesOrReadsItsOwnWay) {
    const std::string declined[] = {
        "",
        " ",
        "{",
        "[1,]",
        "[1 2]",
        "{\"a\"}",
        "{\"a\":}",
        "{a:1}",
        "{\"a\":1,}",
        "[1] x",
        "01",
        "[-01]",
        "1.",
        ".5",
        "-",
        "1e",
        "1e+",
        "+1",
        "tru",
        "nul",
        "falsy",
        "NaN",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"a\x01\"",
        "\"unterminated",
        "\"\xC0\x80\"",
        "\"\xC1\xBF\"",
        "\"\xE0\x80\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\x80\"",
        "\"\xE2\x82\"",
        // The library reads these, in ways of its own: a byte-order mark, and a number whose
        // double is infinite (refused) or underflows (the C library's conversion).
        "\xEF\xBB\xBF{}",
        "[1e400]",
        "[-1e400]",
        "[1e-400]",
    };
    for (const auto& text : declined) {
        EXPECT_FALSE(platform::readWellFormedJson(text)) << text;
    }
}

TEST(FastJson, DeclinedTextsKeepTheLibrarysValueOrError) {
    EXPECT_EQ(platform::parseJsonDocument("\xEF\xBB\xBF{\"a\":1}"), Json::parse("{\"a\":1}"));
    EXPECT_EQ(platform::parseJsonDocument("[1e-400]").at(0).get<double>(), 0.0);
    for (const std::string text : {"[1e400]", "[1,]", "{\"a\":\"\\ud800\"}"}) {
        std::string libraryError;
        try {
            [[maybe_unused]] Json read = Json::parse(text);
        } catch (const Json::exception& error) {
            libraryError = error.what();
        }
        try {
            platform::parseJsonDocument(text);
            ADD_FAILURE() << text << " was read";
        } catch (const Json::exception& error) {
            EXPECT_EQ(error.what(), libraryError);
        }
    }
}

}  // namespace
