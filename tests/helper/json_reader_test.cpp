/*
 * Pins down how the helper reads and writes JSON: which texts object accepts, which values string
 * and integer accept from a member, which names fields allows, and what text json produces.
 * Failing calls go through outcomeOf, so a row tells a FORMAT failure with its exact message from
 * an exception of another type. The tables for string and integer share one row type and wrap each
 * value in a small object under the key "k", which is why their messages end in that name.
 */
#include "helper/json_reader.h"

#include <gtest/gtest.h>

#include "outcome.h"

namespace helpertest {
namespace {

using helper::Json;

// Wraps the text in the given number of arrays: nested(2, "1") gives [[1]], and nested(2, "")
// gives [[]], whose innermost array holds no value.
std::string nested(int arrays, const std::string& inside) {
    return std::string(arrays, '[') + inside + std::string(arrays, ']');
}

// A complete input text and the outcome that object must have for it.
struct ObjectCase {
    std::string input;
    std::string outcome;
};

// Cuts the text to 48 bytes, since the nesting rows are long, and lets PrintToString quote it and
// escape control bytes that would garble the test's output.
void PrintTo(const ObjectCase& test, std::ostream* out) {
    *out << testing::PrintToString(test.input.substr(0, 48));
}

class ObjectTest : public testing::TestWithParam<ObjectCase> {};

TEST_P(ObjectTest, ScansThenParses) {
    // The parsed value is dropped; this test compares only how the call ended. The input is added
    // to a failure in full because the printed parameter is shortened.
    EXPECT_EQ(outcomeOf([&] { helper::object(GetParam().input); }), GetParam().outcome)
        << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ObjectTest,
    testing::Values(
        ObjectCase{"", "FORMAT Missing JSON value"},
        ObjectCase{" \t\r\n", "FORMAT Missing JSON value"}, ObjectCase{"{}", kReturned},
        ObjectCase{" {\"a\":[1,{\"b\":null}],\"c\":\"x\\\"y\"}\n", kReturned},
        ObjectCase{"[1]", "FORMAT Expected JSON object"}, ObjectCase{"1", kOtherError},
        ObjectCase{"\"a\"", kOtherError}, ObjectCase{"{\"a\":1} x", "FORMAT Expected JSON object"},
        ObjectCase{"\xEF\xBB\xBF{\"a\":1}", "FORMAT Expected JSON object"},
        ObjectCase{"{\"a\":1,}", "FORMAT Expected JSON string"},
        ObjectCase{"{1:2}", "FORMAT Expected JSON string"}, ObjectCase{"[1,]", "FORMAT JSON token"},
        ObjectCase{"{\"a\":}", "FORMAT JSON token"}, ObjectCase{"[1 2]", "FORMAT JSON separator"},
        ObjectCase{"{\"a\":1 \"b\":2}", "FORMAT JSON separator"},
        ObjectCase{"{\"a\" 1}", "FORMAT JSON colon"}, ObjectCase{"{\"a\"", "FORMAT JSON colon"},
        ObjectCase{"{\"a\":1", "FORMAT JSON object"}, ObjectCase{"[1", "FORMAT JSON array"},
        ObjectCase{"{\"a\":\"x\\\"}", "FORMAT Unterminated string"},
        ObjectCase{"{\"a\":\"x\\", "FORMAT Unterminated string"},
        ObjectCase{"{\"a\":1,\"a\":2}", "FORMAT Duplicate JSON field"},
        ObjectCase{"{\"a\":1,\"\\u0061\":2}", "FORMAT Duplicate JSON field"},
        // "é" precomposed and as "e" with a combining acute accent.
        ObjectCase{"{\"\xC3\xA9\":1,\"e\xCC\x81\":2}", "FORMAT Duplicate JSON field"},
        ObjectCase{"{\"a\":{\"a\":1},\"b\":{\"a\":2}}", kReturned},
        // The top-level value has depth 0, so 32 arrays reach depth 31 and a value inside
        // them depth 32.
        ObjectCase{nested(32, ""), "FORMAT Expected JSON object"},
        ObjectCase{nested(32, "1"), "FORMAT JSON nesting"},
        ObjectCase{"{\"a\":" + nested(31, "") + "}", kReturned},
        ObjectCase{"{\"a\":" + nested(31, "1") + "}", "FORMAT JSON nesting"},
        // Left to the parser: misspelt literals, bad numbers, raw control characters, bad
        // escapes and ill-formed UTF-8.
        ObjectCase{"{\"a\":tru}", kOtherError}, ObjectCase{"{\"a\":01}", kOtherError},
        ObjectCase{"{\"a\":\"\x01\"}", kOtherError}, ObjectCase{"{\"a\":\"\\x\"}", kOtherError},
        ObjectCase{"{\"\xFF\":1}", kOtherError},
        // A string value the parser refuses is refused before a later fault of the structure
        // is found; escapes other than \u are taken wherever they stand.
        ObjectCase{"{\"a\":\"\x01\",\"a\":1}", kOtherError},
        ObjectCase{"{\"a\":\"\\ud800\",\"a\":1}", kOtherError},
        ObjectCase{"{\"a\":\"\\u00\",\"a\":1}", kOtherError},
        ObjectCase{"{\"a\":\"\xC3\",\"a\":1}", kOtherError},
        ObjectCase{"{\"a\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\xC3\xA9\x7F\",\"a\":1}",
                   "FORMAT Duplicate JSON field"},
        ObjectCase{"{\"a\\\"b\":1,\"a\\u0022b\":2}", "FORMAT Duplicate JSON field"}));

TEST(ObjectSize, TakesTwoMebibytesAndRefusesOneByteMore) {
    // Two braces and 2097150 spaces make 2097152 bytes, which is 2 * 1024 * 1024. The padding is
    // valid whitespace, so size alone decides, and trailing spaces count towards it.
    std::string exact = "{}" + std::string(2097150, ' ');
    EXPECT_EQ(outcomeOf([&] { helper::object(exact); }), kReturned);
    EXPECT_EQ(outcomeOf([&] { helper::object(exact + " "); }), "FORMAT JSON too large");
}

// A row for the tests that read one member. The value is raw JSON, so a string carries its own
// quotes: "\"2\"" is a string and "0" is a number.
struct MemberCase {
    std::string member;  // JSON text of the value of "k"
    std::string outcome;
};

void PrintTo(const MemberCase& test, std::ostream* out) {
    *out << test.member;
}

// Reads "k" with a limit of 4, small enough for the rows to sit right at the limit and one byte
// past it.
class StringTest : public testing::TestWithParam<MemberCase> {};

TEST_P(StringTest, ReadsNonEmptyBoundedText) {
    // The text is pasted in unescaped, so every row must be valid JSON by itself. Parsing happens
    // outside outcomeOf, and a malformed row therefore fails the test instead of counting as an
    // outcome.
    Json object = Json::parse("{\"k\":" + GetParam().member + "}");
    EXPECT_EQ(outcomeOf([&] { helper::string(object, "k", 4); }), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(Members, StringTest,
                         testing::Values(MemberCase{"\"abcd\"", kReturned},
                                         MemberCase{"\"abcde\"", "FORMAT Invalid k"},
                                         // Four bytes of UTF-8 in two characters.
                                         MemberCase{"\"\xC3\xA9\xC3\xA9\"", kReturned},
                                         MemberCase{"\"\xC3\xA9\xC3\xA9x\"", "FORMAT Invalid k"},
                                         MemberCase{"\"\"", "FORMAT Invalid k"},
                                         MemberCase{"5", "FORMAT Invalid k"},
                                         MemberCase{"null", "FORMAT Invalid k"}));

TEST(String, DefaultLimitIs64KiBAndMissingMembersFail) {
    // 65536 is 64 * 1024: the first value fills the default limit exactly and the second exceeds
    // it by one byte.
    Json object = {{"fit", std::string(65536, 'x')}, {"over", std::string(65537, 'x')}};
    EXPECT_EQ(helper::string(object, "fit").size(), 65536u);
    EXPECT_EQ(outcomeOf([&] { helper::string(object, "over"); }), "FORMAT Invalid over");
    // A missing member fails with the same kind of message as a bad one, naming the key that was
    // asked for.
    EXPECT_EQ(outcomeOf([&] { helper::string(object, "absent"); }), "FORMAT Invalid absent");
}

// Uses the same row type as StringTest, without a limit argument.
class IntegerTest : public testing::TestWithParam<MemberCase> {};

TEST_P(IntegerTest, ReadsIntegralNumbersUpToTwoToTheSixtySecond) {
    Json object = Json::parse("{\"k\":" + GetParam().member + "}");
    EXPECT_EQ(outcomeOf([&] { helper::integer(object, "k"); }), GetParam().outcome)
        << GetParam().member;
}

// 4611686018427387904 is 2 to the power 62 and is still accepted. 9223372036854775807 would fit a
// signed 64-bit integer but is refused, so the bound is tighter than the type's. A boolean is not
// taken as 0 or 1, nor a quoted digit as a number.
INSTANTIATE_TEST_SUITE_P(
    Members, IntegerTest,
    testing::Values(MemberCase{"0", kReturned}, MemberCase{"4611686018427387904", kReturned},
                    MemberCase{"true", "FORMAT Invalid k"}, MemberCase{"-1", "FORMAT Invalid k"},
                    MemberCase{"1.5", "FORMAT Invalid k"}, MemberCase{"\"2\"", "FORMAT Invalid k"},
                    MemberCase{"1e19", "FORMAT Invalid k"},
                    MemberCase{"9223372036854775807", "FORMAT Invalid k"}));

// The parser stores 2.0 and 2e0 as floating-point numbers, so the type of the stored value alone
// must not decide; 1.5 in the table above is refused for its fraction.
TEST(Integer, TakesIntegralFloatsAsIntegers) {
    Json object = Json::parse(R"({"a":2.0,"b":2e0,"c":4611686018427387904})");
    EXPECT_EQ(helper::integer(object, "a"), 2);
    EXPECT_EQ(helper::integer(object, "b"), 2);
    // The one must be 64 bits wide before the shift, because shifting a 32-bit int by 62 is
    // undefined.
    EXPECT_EQ(helper::integer(object, "c"), std::int64_t{1} << 62);
    EXPECT_EQ(outcomeOf([&] { helper::integer(object, "d"); }), "FORMAT Invalid d");
}

// The set is an upper bound, not a list of required names: "c" is allowed and absent without a
// failure, whereas "b" fails once it is left out of the set.
TEST(Fields, RefusesAnyNameOutsideTheAllowedSet) {
    Json object = {{"a", 1}, {"b", 2}};
    EXPECT_EQ(outcomeOf([&] { helper::fields(object, {"a", "b", "c"}); }), kReturned);
    EXPECT_EQ(outcomeOf([&] { helper::fields(object, {"a"}); }), "FORMAT Unexpected fields");
}

// The input has its names out of order at both levels, so sorting has to reach nested objects too.
// Array elements keep their order, and the slash is written as it is, not as \/.
TEST(Json, WritesCompactSortedTextWithPlainSlashes) {
    Json value = Json::parse(R"({"z":{"y":1,"x":"a/b"},"a":[true,null]})");
    EXPECT_EQ(helper::json(value), R"({"a":[true,null],"z":{"x":"a/b","y":1}})");
}

}  // namespace
}  // namespace helpertest
