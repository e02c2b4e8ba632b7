// The code signing layer: signing states and the strict signature layout against the
// verifier's and the helper's requirements, how slots index the signer chain, and which
// paths make a static code object.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/codesign/codesign.h"
#include "platform/codesign/signature_format.h"
#include "signing_states.h"
#include "support/codesign_fixture.h"

namespace codesign_test {
namespace {

namespace codesign = platform::codesign;
using testsupport::CodeSigningAuthority;
using testsupport::TempDir;

constexpr unsigned kFlags = codesign::kStrictValidate | codesign::kCheckAllArchitectures;

// Creation and compilation are expected to succeed even where the answer should be false. Without
// that, a mistyped requirement or a missing file would let an EXPECT_FALSE on the result pass for
// the wrong reason.
bool satisfies(const std::string& file, const std::string& text, unsigned flags = kFlags) {
    auto code = codesign::StaticCode::create(file);
    auto requirement = codesign::Requirement::compile(text);
    EXPECT_TRUE(code && requirement) << file << " / " << text;
    return code && requirement && codesign::checkValidity(*code, *requirement, flags);
}

class SigningStates : public testing::TestWithParam<StateCase> {};

// One file is held against both requirements, since a signing state may satisfy one and not the
// other; the expected answers stand side by side in the StateCase.
TEST_P(SigningStates, AgainstTheVerifierAndHelperRequirements) {
    TempDir dir;
    CodeSigningAuthority authority;
    authority.prepare(dir / "velmora-helper", kHelperContent, GetParam().state);
    EXPECT_EQ(satisfies(dir / "velmora-helper", kVerifierRequirement), GetParam().verifierHolds);
    EXPECT_EQ(satisfies(dir / "velmora-helper", kHelperRequirement), GetParam().helperHolds);
}

INSTANTIATE_TEST_SUITE_P(Layer, SigningStates, testing::ValuesIn(kSigningStates), stateName);

// A Developer ID signature over one content, taken apart, so that each case can put together
// a file that breaks one rule of the layout.
class SignatureLayout : public testing::Test {
  protected:
    // Both contents are signed by the same authority, so swapping their CMS parts changes nothing
    // but the content that was signed.
    void SetUp() override {
        signedParts(dir / "helper", kHelperContent, content, cms);
        signedParts(dir / "other", "other content", otherContent, otherCms);
    }

    // The results go out through references because ASSERT_TRUE needs a function returning void. A
    // failed assertion leaves only this function, but GoogleTest then skips the test body, so no
    // case runs on empty parts.
    static void signedParts(const std::string& file, const std::string& text, std::string& body,
                            std::string& signature) {
        testsupport::writeFile(file, text);
        testsupport::signWith(CodeSigningAuthority::developerId(), file);
        std::string bytes = testsupport::readFile(file);
        auto parts = codesign::splitSignedFile(bytes);
        ASSERT_TRUE(parts);
        body = parts->content;
        signature = parts->cms;
    }

    // Each call overwrites the same candidate file, so the cases must run one after another.
    bool accepted(const std::string& bytes) {
        testsupport::writeFile(dir / "candidate", bytes);
        return satisfies(dir / "candidate", kVerifierRequirement);
    }

    TempDir dir;
    std::string content, cms, otherContent, otherCms;
};

// Replaces the four length bytes that stand just before the closing magic, most significant byte
// first: 258 is written as 0, 0, 1, 2. The block is taken by value, so the caller's stays whole;
// it must be at least as long as the magic and four bytes.
std::string withLength(std::string block, std::uint32_t length) {
    std::size_t at = block.size() - codesign::kSignatureMagic.size() - 4;
    for (int i = 0; i < 4; ++i) block[at + i] = char(length >> (24 - 8 * i));
    return block;
}

TEST_F(SignatureLayout, RefusesEveryBrokenRule) {
    // The parts put together unaltered must pass first; otherwise the refusals below could come
    // from the way the file is assembled rather than from the one rule each case breaks.
    ASSERT_TRUE(accepted(content + codesign::signatureBlock(cms)));
    using Make = std::function<std::string()>;
    // Each case is a function, so its file is built only when its turn comes. In the case with a
    // trailing byte the block is made around the longer CMS, unlike the cases that falsify the
    // length alone. With the block twice, the file still ends in a whole block, but what precedes
    // it is no longer the content that was signed.
    const std::pair<const char*, Make> cases[] = {
        {"magic altered",
         [&] {
             std::string file = content + codesign::signatureBlock(cms);
             file[file.size() - 2] = '!';
             return file;
         }},
        {"length zero", [&] { return content + withLength(codesign::signatureBlock(cms), 0); }},
        {"length beyond the file",
         [&] { return content + withLength(codesign::signatureBlock(cms), 0xffffffff); }},
        {"length one short",
         [&] { return content + withLength(codesign::signatureBlock(cms), cms.size() - 1); }},
        {"trailing byte inside the CMS",
         [&] { return content + codesign::signatureBlock(cms + '\0'); }},
        {"CMS over other content", [&] { return content + codesign::signatureBlock(otherCms); }},
        {"signature block twice",
         [&] { return content + codesign::signatureBlock(cms) + codesign::signatureBlock(cms); }},
        {"content only", [&] { return content; }},
    };
    for (const auto& [name, make] : cases) EXPECT_FALSE(accepted(make())) << name;
}

// Slots index the verified chain leaf, Developer ID intermediate, development root.
TEST(RequirementEvaluation, SlotsAndOperatorsOnTheDeveloperIdChain) {
    TempDir dir;
    CodeSigningAuthority authority;
    authority.prepare(dir / "helper", kHelperContent, SigningState::kDeveloperId);
    // Slots 0 and leaf are the same certificate, as are 2, root and anchor in this chain of three.
    // A slot beyond the chain, such as 3, makes its term false rather than an error. Values match
    // whole and by case: neither "devteam001" nor the shorter "DEVTEAM00" equals DEVTEAM001. The
    // extension cases come in pairs, so that a field found in one certificate is shown to be
    // absent from another.
    const std::pair<const char*, bool> cases[] = {
        {"certificate 0[subject.OU] = DEVTEAM001", true},
        {"certificate leaf[subject.OU] = devteam001", false},
        {"certificate leaf[subject.OU] = DEVTEAM00", false},
        {"certificate 1[field.1.2.840.113635.100.6.2.6] exists", true},
        {"certificate leaf[field.1.2.840.113635.100.6.2.6] exists", false},
        {"certificate 2[field.1.2.840.113635.100.6.2.6] exists", false},
        {"certificate 3[subject.OU] = DEVTEAM001", false},
        {"certificate root[field.1.2.840.113635.100.6.1.13] exists", false},
        {"certificate leaf[field.2.5.29.37] exists", true},
        {"certificate anchor[field.2.5.29.37] exists", false},
        {"certificate anchor[field.2.5.29.19] exists", true},
        {"not anchor apple generic", false},
        {"not certificate 1[subject.OU] = DEVTEAM001", true},
        {"certificate leaf[subject.OU] = OTHERTEAM1 or anchor apple generic", true},
        {"certificate leaf[subject.OU] = OTHERTEAM1 and anchor apple generic", false},
        {"not (anchor apple generic and certificate leaf[subject.OU] = OTHERTEAM1)", true},
    };
    for (const auto& [text, holds] : cases)
        EXPECT_EQ(satisfies(dir / "helper", text), holds) << text;
}

TEST(RequirementEvaluation, AnchorNeedsALeafMeantForCodeSigning) {
    TempDir dir;
    CodeSigningAuthority authority;
    testsupport::writeFile(dir / "helper", kHelperContent);
    // The leaf differs from a usual Developer ID leaf in its missing code signing usage. Its team
    // and the intermediate's marker can still be read, as the last expectation shows, so it is the
    // anchor term that refuses it.
    testsupport::signWith(authority.issue({.codeSigningUsage = false}), dir / "helper");
    EXPECT_FALSE(satisfies(dir / "helper", kVerifierRequirement));
    EXPECT_FALSE(satisfies(dir / "helper", "anchor apple generic"));
    EXPECT_TRUE(satisfies(dir / "helper",
                          "certificate leaf[subject.OU] = DEVTEAM001 and "
                          "certificate 1[field.1.2.840.113635.100.6.2.6] exists"));
}

TEST(RequirementEvaluation, RefusesFlagsBeyondStrictAndAllArchitectures) {
    TempDir dir;
    CodeSigningAuthority authority;
    authority.prepare(dir / "helper", kHelperContent, SigningState::kDeveloperId);
    // 17 is accepted as it is; adding the bit 2 makes 19, which is refused although the file and
    // the requirement are the same. An unknown flag thus fails the check instead of being ignored.
    EXPECT_TRUE(satisfies(dir / "helper", kVerifierRequirement, 17));
    EXPECT_FALSE(satisfies(dir / "helper", kVerifierRequirement, 17 | 2));
}

TEST(StaticCode, IsMadeOnlyForARegularFileReachedWithoutAFinalLink) {
    TempDir dir;
    CodeSigningAuthority authority;
    authority.prepare(dir / "helper", kHelperContent, SigningState::kDeveloperId);
    // The link leads to a correctly signed helper, so it can be refused only for being a link.
    ASSERT_EQ(::symlink((dir / "helper").c_str(), (dir / "link").c_str()), 0);
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so creation
    // must turn it away without such an open or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    EXPECT_TRUE(codesign::StaticCode::create(dir / "helper"));
    for (const char* name : {"missing", "link", "fifo", "folder"}) {
        EXPECT_FALSE(codesign::StaticCode::create(dir / name)) << name;
    }
}

TEST(StaticCode, IsCheckedAsTheFileIsWhenChecked) {
    TempDir dir;
    CodeSigningAuthority authority;
    authority.prepare(dir / "helper", kHelperContent, SigningState::kDeveloperId);
    // The object is made once and used for both checks, with the file changed in between. The
    // second answer must come from the file's present bytes, so neither the content nor an earlier
    // verdict may be kept in the object.
    auto code = codesign::StaticCode::create(dir / "helper");
    auto requirement = codesign::Requirement::compile(kVerifierRequirement);
    ASSERT_TRUE(code && requirement);
    EXPECT_TRUE(codesign::checkValidity(*code, *requirement, kFlags));
    // The added "x" stands after the closing magic, so the signature block no longer ends the
    // file.
    testsupport::writeFile(dir / "helper", testsupport::readFile(dir / "helper") + "x");
    EXPECT_FALSE(codesign::checkValidity(*code, *requirement, kFlags));
}

}  // namespace
}  // namespace codesign_test
