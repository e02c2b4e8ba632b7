// Code Signing Services for ELF executables: a static code object for a file, a
// requirement compiled from its text, and the check of a code object's appended signature
// against a requirement, trusting the built-in anchor or a given one.
//
//   signed file = content || CMS || uint32 big-endian length of CMS
//                 || "~Code signature appended~\n"
//
// The CMS is a detached DER SignedData over `content`, SHA-256, carrying the signer's
// certificate and its intermediates.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct x509_st;

namespace platform::codesign {

class Anchor;

// Validation flags, as the programs pass them.
enum Flags : unsigned {
    kCheckAllArchitectures = 1,
    kStrictValidate = 16,
};

// A regular file named for signature checks. Nothing about its signature is known yet;
// each check opens and reads the file anew.
class StaticCode {
  public:
    // nullopt when `path` cannot be opened as a regular file. A symbolic link as the last
    // component is not followed.
    static std::optional<StaticCode> create(const std::string& path);

    const std::string& path() const { return path_; }

  private:
    explicit StaticCode(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// A compiled requirement. The language:
//   requirement := or ;  or := and ("or" and)* ;  and := unary ("and" unary)* ;
//   unary := "not" unary | "(" or ")" | "anchor" "apple" "generic"
//          | "certificate" SLOT "[" "subject.OU" "]" "=" VALUE
//          | "certificate" SLOT "[" "field." OID "]" "exists"
//   SLOT := "leaf" | "root" | "anchor" | INDEX (0 = leaf, 1 = first intermediate, ...)
//   VALUE := "quoted text" | bare-word
// Words are case-sensitive; a backslash in quoted text takes the next character as it is.
// Nesting deeper than 64 levels, or more than 256 terms (clauses, "not"s and parenthesised
// groups), does not compile.
class Requirement {
  public:
    // nullopt when the text is not in the language.
    static std::optional<Requirement> compile(std::string_view text);

    ~Requirement();
    Requirement(Requirement&&) noexcept;
    Requirement& operator=(Requirement&&) noexcept;

    struct Node;

  private:
    explicit Requirement(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
    friend bool checkValidity(const StaticCode&, const Requirement&, unsigned, const Anchor&);
};

// The one certificate a check trusts: the built-in code-signing anchor (the build's
// VELMORA_CODESIGN_ANCHOR), or another root given as a certificate.
class Anchor {
  public:
    static const Anchor& builtIn();
    // nullopt unless `pem` holds a certificate in PEM form (the first one is taken).
    static std::optional<Anchor> fromPem(std::string_view pem);

  private:
    explicit Anchor(std::shared_ptr<x509_st> certificate) : certificate_(std::move(certificate)) {}
    std::shared_ptr<x509_st> certificate_;
    friend bool checkValidity(const StaticCode&, const Requirement&, unsigned, const Anchor&);
};

// True only when the file, read anew, carries an intact signature and its signer chain
// satisfies the requirement.
//
// Intact: the file ends in the signature layout above with consistent lengths; the CMS is
// exactly one DER SignedData (no bytes after it, no other encoding of it), detached, over
// id-data, with one signer using SHA-256, and it verifies over the content with its own
// certificates. Files over 256 MiB are refused.
//
// The signer chain is built with OpenSSL's strict X.509 verification from the signer's
// certificate through the certificates the CMS carries, trusting the built-in code-signing
// anchor and nothing else. `anchor apple generic` holds when that chain verifies and the
// signer's certificate is meant for code signing (extended key usage codeSigning). Slots
// index that chain: 0 or `leaf` the signer, 1 its issuer, ..., `root`/`anchor` the last
// certificate; where the chain does not verify they index what chain building reached.
//
// The check is always strict and covers the one architecture an ELF file holds; flags other
// than the two above are refused.
bool checkValidity(const StaticCode& code, const Requirement& requirement, unsigned flags);

// The same check trusting `anchor` instead of the built-in anchor, and nothing else.
bool checkValidity(const StaticCode& code, const Requirement& requirement, unsigned flags,
                   const Anchor& anchor);

// The same without a requirement: true when the signature is intact, whoever made it.
bool checkValidity(const StaticCode& code, unsigned flags);

// The one organisational unit in the subject of the signer's certificate (a Developer ID
// leaf's team) when the file carries an intact signature; nullopt otherwise, or when the
// subject names none or several. Untrusted text: nothing says who issued the certificate.
std::optional<std::string> signerOrganizationalUnit(const StaticCode& code);

}  // namespace platform::codesign
