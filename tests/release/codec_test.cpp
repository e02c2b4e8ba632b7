// Byte routines of the verifier: base64url, DER items, key import, hex digests and the
// path rule of inventory entries.
#include "release/codec.h"

#include <gtest/gtest.h>

#include "platform/base64.h"
#include "release/manifest.h"
#include "release/reject.h"
#include "release/release_trust.h"

namespace release {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string rejection(const std::function<void()>& call) {
    try {
        call();
    } catch (const Reject& reject) {
        return reject.message();
    }
    return "";
}

TEST(Unbase64url, DecodesOnlyTheCanonicalForm) {
    struct Case {
        std::string text;
        std::string message;  // empty: accepted
        Bytes bytes;
    };
    const Case cases[] = {
        {"AA", "", {0x00}},
        {"YWJj", "", {'a', 'b', 'c'}},
        {"_-8", "", {0xff, 0xef}},
        {"AB", "Noncanonical signature", {}},
        {"AAAAA", "Noncanonical signature", {}},
        {"A", "Noncanonical signature", {}},
        {"", "Invalid signature encoding", {}},
        {"AA+A", "Invalid signature encoding", {}},
        {"AA/A", "Invalid signature encoding", {}},
        {"AA==", "Invalid signature encoding", {}},
        {"AAAA\n", "Invalid signature encoding", {}},
    };
    for (const auto& c : cases) {
        Bytes decoded;
        EXPECT_EQ(rejection([&] { decoded = unbase64url(c.text); }), c.message) << c.text;
        if (c.message.empty()) {
            EXPECT_EQ(decoded, c.bytes) << c.text;
        }
    }
}

TEST(DerItem, ReadsShortAndLongLengths) {
    const Bytes longForm = {0x30, 0x81, 0x02, 0xAA, 0xBB, 0x04, 0x00};
    std::size_t position = 0;
    DerItem item = derItem(longForm, position);
    EXPECT_EQ(item.tag, 0x30);
    EXPECT_EQ(Bytes(item.contents.begin(), item.contents.end()), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(position, 5u);
    item = derItem(longForm, position);
    EXPECT_EQ(item.tag, 0x04);
    EXPECT_TRUE(item.contents.empty());
    EXPECT_EQ(position, 7u);

    const Bytes paddedLength = {0x02, 0x84, 0x00, 0x00, 0x00, 0x01, 0x7f};
    position = 0;
    EXPECT_EQ(derItem(paddedLength, position).contents.size(), 1u);
}

TEST(DerItem, RefusesDamagedItems) {
    const std::pair<Bytes, std::string> cases[] = {
        {{0x30}, "Truncated DER"},
        {{}, "Truncated DER"},
        {{0x30, 0x85, 1, 2, 3, 4, 5}, "Invalid DER length"},
        {{0x30, 0x80}, "Invalid DER length"},
        {{0x30, 0x82, 0x01}, "Invalid DER length"},
        {{0x30, 0x05, 0x01}, "Truncated DER item"},
        {{0x30, 0x84, 0xff, 0xff, 0xff, 0xff, 0x00}, "Truncated DER item"},
    };
    for (const auto& [bytes, message] : cases) {
        std::size_t position = 0;
        EXPECT_EQ(rejection([&, &bytes = bytes] { derItem(bytes, position); }), message);
    }
}

class PublicKeyTest : public ::testing::Test {
  protected:
    Bytes spki = *platform::base64DecodeStrict(ReleaseTrust::spki);
};

TEST_F(PublicKeyTest, ImportsTheBuiltInKey) {
    EXPECT_EQ(ReleaseTrust::spki.size(), 564u);
    EXPECT_EQ(spki.size(), 422u);
    EXPECT_EQ(publicKey(spki).blockSize(), 384u);
}

TEST_F(PublicKeyTest, RefusesDamagedStructures) {
    // Offsets in a 422-byte SPKI: 30 82 01 a2 | 30 0d <algorithm> | 03 82 01 8f 00 <key>.
    auto edited = [&](const std::function<void(Bytes&)>& edit) {
        Bytes copy = spki;
        edit(copy);
        return copy;
    };
    const std::pair<Bytes, std::string> cases[] = {
        {edited([](Bytes& b) { b.push_back(0); }), "Invalid SPKI"},
        {edited([](Bytes& b) { b[0] = 0x31; }), "Invalid SPKI"},
        {edited([](Bytes& b) { b[4] = 0x31; }), "Invalid RSA SPKI"},
        {edited([](Bytes& b) { b[19] = 0x04; }), "Invalid RSA SPKI"},
        {edited([](Bytes& b) { b[23] = 0x01; }), "Invalid RSA SPKI"},
        {edited([](Bytes& b) { b[24] = 0x31; }), "Release public key import failed"},
        {edited([](Bytes& b) { b.resize(100); }), "Truncated DER item"},
        {{0x30, 0x02, 0x30, 0x00}, "Truncated DER"},
        {{0x30, 0x04, 0x30, 0x00, 0x03, 0x00}, "Invalid RSA SPKI"},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(rejection([&bytes = bytes] { publicKey(bytes); }), message) << bytes.size();
    }
}

TEST(Hex, WritesTwoLowerCaseDigitsPerByte) {
    EXPECT_EQ(hex(Bytes{0x00, 0xAB, 0x0F}), "00ab0f");
    EXPECT_EQ(hex(Bytes{}), "");
    const std::string abc = "abc";
    EXPECT_EQ(digest({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digest(Bytes{}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Relative, AcceptsOnlyCleanRelativePaths) {
    for (const char* path : {"", "/a", "a/", "a//b", "./a", "a/./b", "a/../b", "a\\b", ".", ".."}) {
        EXPECT_EQ(rejection([&] { relative(path); }), "Unsafe release path") << path;
    }
    for (const char* path : {"a", "a/.b", "..a", "a/b..c", "a/b/c", "...", "a b/c"}) {
        EXPECT_EQ(rejection([&] { relative(path); }), "") << path;
    }
}

}  // namespace
}  // namespace release
