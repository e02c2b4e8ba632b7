// Code Signing Services for ELF executables: a static code object for a file, a
// requirement compiled from its text, and the check of a code object's appended signature
// against a requirement.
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

namespace platform::codesign {

// Validation flags, as the programs pass them.
enum Flags : unsigned {
    kCheckAllArchitectures = 1,
    kStrictValidate = 16,
};

// A regular file opened for signature checks. Nothing about its signature is known yet.
class StaticCode {
public:
    // nullopt when `path` cannot be opened as a regular file.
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
    friend bool checkValidity(const StaticCode&, const Requirement&, unsigned);
};

// True only when the file carries a well-formed appended signature whose CMS verifies over
// the content and whose signer chain satisfies the requirement. `anchor apple generic`
// holds only when the chain verifies to the built-in code-signing anchor.
bool checkValidity(const StaticCode& code, const Requirement& requirement, unsigned flags);

}  // namespace platform::codesign
