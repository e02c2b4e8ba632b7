// Wycheproof's RSASSA-PKCS1-v1_5 SHA-256 vectors through the platform's RSA verification:
// every "valid" signature verifies and every "invalid" one fails. The "acceptable" ones are
// signatures whose DigestInfo leaves out the NULL parameters of the hash algorithm (flag
// MissingNull), which some legacy signers made: they are refused, since the verification
// compares the whole encoded DigestInfo with the one it makes itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corpora.h"
#include "platform/json.h"
#include "platform/rsa.h"
#include "support/support.h"

namespace {

using platform::Json;

std::vector<std::uint8_t> unhex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        bytes.push_back(std::uint8_t(std::stoi(text.substr(at, 2), nullptr, 16)));
    }
    return bytes;
}

class Wycheproof : public testing::TestWithParam<const char*> {};

TEST_P(Wycheproof, RsaPkcs1Sha256VerifiesExactlyTheValidSignatures) {
    std::string folder = corpora::folder("wycheproof");
    SKIP_WITHOUT_CORPUS(folder, "wycheproof");
    Json suite = Json::parse(testsupport::readFile(folder + "/" + GetParam()));
    ASSERT_EQ(suite.at("algorithm"), "RSASSA-PKCS1-v1_5");
    for (const auto& group : suite.at("testGroups")) {
        ASSERT_EQ(group.at("sha"), "SHA-256");
        auto key = platform::RsaPublicKey::fromSubjectPublicKeyInfoDer(
            unhex(group.at("publicKeyDer").get<std::string>()));
        ASSERT_TRUE(key);
        for (const auto& vector : group.at("tests")) {
            SCOPED_TRACE("tcId " + vector.at("tcId").dump() + ": " +
                         vector.at("comment").get<std::string>());
            bool verified = key->verifySha256(unhex(vector.at("msg").get<std::string>()),
                                              unhex(vector.at("sig").get<std::string>()));
            std::string result = vector.at("result");
            if (result == "acceptable") {
                EXPECT_EQ(vector.at("flags"), Json::array({"MissingNull"}));
                EXPECT_FALSE(verified);
            } else {
                EXPECT_EQ(verified, result == "valid");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Wycheproof,
                         testing::Values("rsa_signature_2048_sha256_test.json",
                                         "rsa_signature_3072_sha256_test.json"));

}  // namespace
