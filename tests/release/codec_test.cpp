// Byte routines of the verifier: base64url, key import, hex digests and the path rule of
// inventory entries; the build's table of release keys.
#include "release/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/release_keys.h"
#include "release/manifest.h"
#include "release/reject.h"

namespace release {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns a thrown Reject into its message. A normal return gives the empty text, which the tables
// below read as accepted; an exception of another type passes through and fails the test.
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
    // The spare low bits of the last character decide the canonical form. "AA" is 12 bits, one
    // zero byte and four spare zeros, while "AB" leaves 0001 over and would be a second spelling
    // of the same byte. A length of 1 or 5 leaves a lone character of 6 bits, too few for a byte.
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

TEST(ReleaseKeys, EachIdIsTheDigestOfAnRsa3072Key) {
    // The key is taken by reference because the lookup must return the address of the table's own
    // element; a copy would fail the pointer comparison. The 384 bytes are the 3072 bits of the
    // modulus.
    for (const platform::ReleaseKey& key : platform::kReleaseKeys) {
        EXPECT_EQ(key.id, digest(key.spki));
        EXPECT_EQ(key.spki.size(), 422u);
        EXPECT_EQ(publicKey(key.spki).blockSize(), 384u);
        EXPECT_EQ(platform::findReleaseKey(key.id), &key);
    }
    EXPECT_EQ(std::ranges::count(platform::kReleaseKeys, true, &platform::ReleaseKey::current), 1);
    EXPECT_TRUE(platform::currentReleaseKey().current);
}

TEST(ReleaseKeys, FindsOnlyAnExactId) {
    std::string id(platform::currentReleaseKey().id);
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    // Each text misses in its own way: letter case, 63 characters, 65 characters, the right length
    // without a match, and nothing at all.
    for (const std::string& other :
         {upper, id.substr(1), id + "0", std::string(64, 'a'), std::string()}) {
        EXPECT_EQ(platform::findReleaseKey(other), nullptr) << other;
    }
}

TEST(PublicKey, RefusesWhatIsNotOneRsaSubjectPublicKeyInfo) {
    // Offsets in a 422-byte SPKI: 30 82 01 a2 | 30 0d <algorithm> | 03 82 01 8f 00 <key>.
    std::span<const std::uint8_t> spki = platform::currentReleaseKey().spki;
    // Each case edits its own copy, so the changes do not add up. Offset 16 is the last byte of
    // the algorithm identifier: 4 + 2 bytes of headers, 2 of tag and length, then the ninth of 9
    // bytes. Erasing 24 bytes drops 4 + 15 + 5, which is what stands before the key.
    auto edited = [&](const std::function<void(Bytes&)>& edit) {
        Bytes copy(spki.begin(), spki.end());
        edit(copy);
        return copy;
    };
    const Bytes cases[] = {
        edited([](Bytes& b) { b.push_back(0); }),
        edited([](Bytes& b) { b.resize(421); }),
        edited([](Bytes& b) { b[0] = 0x31; }),
        edited([](Bytes& b) { b[4] = 0x31; }),
        edited([](Bytes& b) { b[16] = 0x0a; }),  // the algorithm 1.2.840.113549.1.1.10, RSA-PSS
        edited([](Bytes& b) { b.erase(b.begin(), b.begin() + 24); }),  // the PKCS #1 key alone
        {},
    };
    for (const Bytes& bytes : cases) {
        EXPECT_EQ(rejection([&] { publicKey(bytes); }), "Release public key import failed")
            << bytes.size();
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
    // A dot piece counts only when it is the whole text between two slashes, which is why "..a"
    // and "..." pass below while "a/../b" does not.
    for (const char* path : {"", "/a", "a/", "a//b", "./a", "a/./b", "a/../b", "a\\b", ".", ".."}) {
        EXPECT_EQ(rejection([&] { relative(path); }), "Unsafe release path") << path;
    }
    for (const char* path : {"a", "a/.b", "..a", "a/b..c", "a/b/c", "...", "a b/c"}) {
        EXPECT_EQ(rejection([&] { relative(path); }), "") << path;
    }
}

}  // namespace
}  // namespace release
