// JSONTestSuite's parsing texts through the helper's request reader and the verifier's
// envelope reading: every y_ text is read as JSON (apart from the refusals each program
// documents), no n_ text is, and no text of the three kinds makes either fail in any other
// way than its documented errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "corpora.h"
#include "helper/failure.h"
#include "helper/json_reader.h"
#include "platform/fast_json.h"
#include "platform/json.h"
#include "release/envelope.h"
#include "release/reject.h"
#include "support/support.h"

namespace {

using platform::Json;

enum class Result { kAccepted, kSyntaxError, kLibraryError, kRefused };

struct Answer {
    Result result;
    std::string message;
};

// What a reader makes of a text. Any other exception escapes and fails the test.
template <typename Read>
Answer answer(Read read) {
    try {
        read();
        return {Result::kAccepted, ""};
    } catch (const helper::Failure& failure) {
        return {Result::kRefused, failure.message()};
    } catch (const release::Reject& reject) {
        return {Result::kRefused, reject.message()};
    } catch (const Json::parse_error& error) {
        return {Result::kSyntaxError, error.what()};
    } catch (const Json::exception& error) {
        return {Result::kLibraryError, error.what()};
    }
}

Answer helperReads(const std::string& text) {
    return answer([&] { helper::object(text); });
}

Answer verifierReads(const std::string& text) {
    return answer([&] { release::readEnvelope(text, release::AcceptedKeys::kCurrent); });
}

// A JSON value that is not an object or array, alone at the top, is refused by both.
bool isTopLevelRefusal(const Answer& answer) {
    return answer.result == Result::kSyntaxError &&
           answer.message.find("top-level value is not an object or array") != std::string::npos;
}

// The helper refuses repeated member names, which JSON allows.
const std::map<std::string, std::string> kHelperRefusals = {
    {"y_object_duplicated_key.json", "Duplicate JSON field"},
    {"y_object_duplicated_key_and_value.json", "Duplicate JSON field"},
};

constexpr const char* kNotAnEnvelope = "Invalid release envelope/trust root";

class JsonTestSuite : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = corpora::folder("json-test-suite/test_parsing");
        SKIP_WITHOUT_CORPUS(folder_, "json-test-suite/test_parsing");
    }

    // The texts whose names start with `prefix`, with their names.
    std::map<std::string, std::string> texts(const std::string& prefix) const {
        std::map<std::string, std::string> found;
        for (const auto& name : corpora::fileNames(folder_)) {
            if (name.starts_with(prefix)) found[name] = testsupport::readFile(folder_ + "/" + name);
        }
        EXPECT_FALSE(found.empty()) << "no " << prefix << " texts in " << folder_;
        return found;
    }

    std::string folder_;
};

// An object is returned as the library reads it; any other top-level value is refused, and
// the same value as a member of an object is read as the library reads it.
TEST_F(JsonTestSuite, HelperReadsEveryValidText) {
    for (const auto& [name, text] : texts("y_")) {
        SCOPED_TRACE(name);
        if (auto refusal = kHelperRefusals.find(name); refusal != kHelperRefusals.end()) {
            Answer refused = helperReads(text);
            EXPECT_EQ(refused.result, Result::kRefused);
            EXPECT_EQ(refused.message, refusal->second);
            continue;
        }
        Json reference = Json::parse(text);
        if (reference.is_object()) {
            EXPECT_EQ(helper::object(text), reference);
        } else {
            Answer refused = helperReads(text);
            EXPECT_TRUE(refused.message == "Expected JSON object" || isTopLevelRefusal(refused))
                << refused.message;
        }
        EXPECT_EQ(helper::object("{\"v\":" + text + "}").at("v"), reference);
    }
}

TEST_F(JsonTestSuite, HelperRefusesEveryInvalidText) {
    for (const auto& [name, text] : texts("n_")) {
        Answer refused = helperReads(text);
        EXPECT_TRUE(refused.result == Result::kSyntaxError || refused.result == Result::kRefused)
            << name << ": " << refused.message;
    }
}

// Parsed texts reach the envelope checks, which refuse them; a lone scalar is refused as
// the top-level value, and reaches the checks as an array's element.
TEST_F(JsonTestSuite, VerifierReadsEveryValidText) {
    for (const auto& [name, text] : texts("y_")) {
        SCOPED_TRACE(name);
        Answer direct = verifierReads(text);
        if (Json::parse(text).is_structured()) {
            EXPECT_EQ(direct.result, Result::kRefused);
            EXPECT_EQ(direct.message, kNotAnEnvelope);
        } else {
            EXPECT_TRUE(isTopLevelRefusal(direct)) << direct.message;
        }
        EXPECT_EQ(verifierReads("[" + text + "]").message, kNotAnEnvelope);
    }
}

TEST_F(JsonTestSuite, VerifierRefusesEveryInvalidTextAsSyntaxError) {
    for (const auto& [name, text] : texts("n_")) {
        Answer refused = verifierReads(text);
        EXPECT_EQ(refused.result, Result::kSyntaxError) << name << ": " << refused.message;
    }
}

// Either way is right for these; each reader answers with one of its documented errors or
// accepts (answer() lets nothing else through).
TEST_F(JsonTestSuite, ImplementationDefinedTextsEndInDocumentedAnswers) {
    for (const auto& [name, text] : texts("i_")) {
        SCOPED_TRACE(name);
        helperReads(text);
        Answer verifier = verifierReads(text);
        EXPECT_NE(verifier.result, Result::kAccepted);
    }
}

// The fast reader declines a text or returns exactly the library's value for it, numbers of
// the same kind included; it reads no text the library refuses. (Deeply nested texts are left
// out: its callers bound nesting before it reads.)
TEST_F(JsonTestSuite, FastReaderReadsOnlyWhatTheLibraryReadsAndAsItDoes) {
    for (const char* prefix : {"y_", "n_", "i_"}) {
        for (const auto& [name, text] : texts(prefix)) {
            if (std::count(text.begin(), text.end(), '[') +
                    std::count(text.begin(), text.end(), '{') >
                static_cast<long>(platform::kJsonDeepest)) {
                continue;
            }
            std::optional<Json> read = platform::readWellFormedJson(text);
            if (!read) continue;
            Json reference;
            ASSERT_NO_THROW(reference = Json::parse(text)) << name;
            EXPECT_EQ(testsupport::typedJson(*read), testsupport::typedJson(reference)) << name;
        }
    }
}

}  // namespace
