// The requirement language: tokens, a recursive-descent parser into Requirement::Node, and the
// evaluation of a compiled tree against a signer's chain.
#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/codesign/requirement_tree.h"
#include "platform/crypto_library.h"

namespace platform::codesign {
namespace {

using Node = Requirement::Node;
using NodePtr = std::unique_ptr<Node>;

// Deeper nesting than any real requirement needs is refused, so that the parser's recursion
// stays bounded whatever the text.
constexpr std::size_t kMaxDepth = 64;
// So are more terms (clauses, "not"s and parenthesised groups) than any real requirement
// holds: a long "and" chain nests its tree as deep as it is long, and the tree is evaluated
// and destroyed recursively.
constexpr std::size_t kMaxTerms = 256;

// Quoted text has a type of its own, so a quoted "or" is not mistaken for the keyword: the parser
// matches keywords against kWord tokens only.
struct Token {
    enum class Type { kWord, kText, kSymbol };
    Type type;
    std::string text;
};

// The dot counts as a word character, which makes "subject.OU" or "field.1.2.840" a single token.
bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Quoted text from the opening quote at `at`, which ends past the closing quote. A backslash
// takes the next character as it is. nullopt when the closing quote is missing.
std::optional<std::string> quotedText(std::string_view text, std::size_t& at) {
    std::string value;
    for (++at; at < text.size(); ++at) {
        if (text[at] == '"') {
            ++at;
            return value;
        }
        // Steps onto the escaped character, which is then added even if it is a quote or a
        // backslash. A backslash as the very last character has nothing to take, so the text
        // counts as unclosed.
        if (text[at] == '\\' && ++at == text.size()) break;
        value += text[at];
    }
    return std::nullopt;
}

// One character outside the language fails the whole text. As an example, certificate
// leaf[subject.OU]=ABC gives seven tokens: certificate, leaf, [, subject.OU, ], = and ABC.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v", kSymbols = "()[]=";
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (kSpace.find(c) != std::string_view::npos) {
            ++at;
        } else if (kSymbols.find(c) != std::string_view::npos) {
            tokens.push_back({Token::Type::kSymbol, std::string(1, c)});
            ++at;
        } else if (c == '"') {
            // quotedText moves `at` past the closing quote itself, so this branch must not advance
            // it again.
            auto value = quotedText(text, at);
            if (!value) return std::nullopt;
            tokens.push_back({Token::Type::kText, std::move(*value)});
        } else if (isWordCharacter(c)) {
            std::size_t start = at;
            while (at < text.size() && isWordCharacter(text[at])) ++at;
            tokens.push_back({Token::Type::kWord, std::string(text.substr(start, at - start))});
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

// `leaf` and 0 are the signer's certificate, 1 its issuer and so on; `root` and `anchor` the
// chain's last certificate. Indexes are plain decimal numbers.
std::optional<std::size_t> slotOf(std::string_view word) {
    if (word == "leaf") return 0;
    if (word == "root" || word == "anchor") return kRootSlot;
    // Each index has one spelling: "0" passes, "01" does not.
    if (word.empty() || (word.size() > 1 && word[0] == '0')) return std::nullopt;
    std::size_t index = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), index);
    // from_chars stops at the first character that is no digit, so "1a" is caught by the end test
    // and a number too large by the error. kRootSlot is reserved to mean the last certificate and
    // cannot be written as an index.
    if (error != std::errc() || end != word.data() + word.size() || index == kRootSlot) {
        return std::nullopt;
    }
    return index;
}

// Dotted decimal with at least two arcs, the first 0, 1 or 2, and no leading zeros.
bool isDottedOid(std::string_view text) {
    if (text.size() < 3 || text[0] < '0' || text[0] > '2' || text[1] != '.') return false;
    // The bound is <= so that a trailing dot is noticed. In "1.2." the first arc ends at 3, start
    // becomes 4, which equals the size, and the empty arc there is refused. In "1.2" start becomes
    // 4, past the size of 3, and the loop ends.
    for (std::size_t start = 2; start <= text.size();) {
        std::size_t end = std::min(text.find('.', start), text.size());
        std::string_view arc = text.substr(start, end - start);
        if (arc.empty() || arc.find_first_not_of("0123456789") != std::string_view::npos ||
            (arc.size() > 1 && arc[0] == '0')) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The DER content bytes of a dotted OID, compared as such with certificate extensions.
std::optional<std::string> oidContent(const std::string& dotted) {
    if (!isDottedOid(dotted)) return std::nullopt;
    // The 1 admits numeric form only, no OpenSSL names. The call can still fail on text that
    // isDottedOid accepts, such as "1.40", since a second arc under 0 or 1 must stay below 40. For
    // "1.2.840" the content is the bytes 2A 86 48: 1 * 40 + 2, then 840 in base 128.
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(OBJ_txt2obj(dotted.c_str(), 1),
                                                                     &ASN1_OBJECT_free);
    if (!object) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(OBJ_get0_data(object.get())),
                       OBJ_length(object.get()));
}

NodePtr node(Node::Kind kind, NodePtr left = nullptr, NodePtr right = nullptr) {
    auto made = std::make_unique<Node>();
    made->kind = kind;
    made->left = std::move(left);
    made->right = std::move(right);
    return made;
}

NodePtr clause(Node::Kind kind, std::string value) {
    NodePtr made = node(kind);
    made->value = std::move(value);
    return made;
}

// Recursive descent with one method per grammar level, all advancing the shared position at_. A
// nullptr means failure and is passed up to the top; at_ is not rewound, so a failed parse cannot
// be resumed. Each parser serves one requirement() call, because at_ and terms_ are not reset.
class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // The whole token list as one requirement; nullptr when it is not one.
    NodePtr requirement() {
        NodePtr root = disjunction(0);
        // Tokens left over refuse the text, so "anchor apple generic )" does not compile although
        // its beginning parses.
        return at_ == tokens_.size() ? std::move(root) : nullptr;
    }

  private:
    // "or" binds loosest, so "a and b or c" becomes Or(And(a, b), c), and repeated operators group
    // to the left. The depth is passed on unchanged, since a chain does not deepen the parser's
    // recursion.
    NodePtr disjunction(std::size_t depth) {
        NodePtr left = conjunction(depth);
        while (left && accept(Token::Type::kWord, "or")) {
            left = combine(Node::Kind::kOr, std::move(left), conjunction(depth));
        }
        return left;
    }

    NodePtr conjunction(std::size_t depth) {
        NodePtr left = unary(depth);
        while (left && accept(Token::Type::kWord, "and")) {
            left = combine(Node::Kind::kAnd, std::move(left), unary(depth));
        }
        return left;
    }

    NodePtr unary(std::size_t depth) {
        // Depth 64 and the 256th term still pass; 65 and the 257th do not. "not (x)" costs three
        // terms, and its clause sits at depth 2. Every clause, "not" and group passes through
        // here, so this one line enforces both limits.
        if (depth > kMaxDepth || ++terms_ > kMaxTerms) return nullptr;
        if (accept(Token::Type::kWord, "not")) {
            // The operand is a unary, not a conjunction, so "not a and b" means And(Not(a), b).
            NodePtr operand = unary(depth + 1);
            return operand ? node(Node::Kind::kNot, std::move(operand)) : nullptr;
        }
        if (accept(Token::Type::kSymbol, "(")) {
            NodePtr inner = disjunction(depth + 1);
            return inner && accept(Token::Type::kSymbol, ")") ? std::move(inner) : nullptr;
        }
        if (accept(Token::Type::kWord, "anchor")) {
            // "anchor" as a slot name does not reach this point, because certificate() has already
            // consumed it after its keyword.
            bool whole =
                accept(Token::Type::kWord, "apple") && accept(Token::Type::kWord, "generic");
            return whole ? node(Node::Kind::kAnchorAppleGeneric) : nullptr;
        }
        if (accept(Token::Type::kWord, "certificate")) return certificate();
        return nullptr;
    }

    // After "certificate": SLOT "[" FIELD "]" and the test that FIELD takes.
    NodePtr certificate() {
        // The token pointers stay valid while parsing continues, since tokens_ is not changed
        // after construction.
        const Token* slotWord = take(Token::Type::kWord);
        std::optional<std::size_t> slot = slotWord ? slotOf(slotWord->text) : std::nullopt;
        if (!slot || !accept(Token::Type::kSymbol, "[")) return nullptr;
        const Token* field = take(Token::Type::kWord);
        if (!field || !accept(Token::Type::kSymbol, "]")) return nullptr;
        NodePtr test = field->text == "subject.OU" ? subjectTest() : fieldTest(field->text);
        // Both tests build their node without a slot, so it is filled in here.
        if (test) test->slot = *slot;
        return test;
    }

    // After "[subject.OU]": "=" and a quoted text or a bare word.
    NodePtr subjectTest() {
        if (!accept(Token::Type::kSymbol, "=")) return nullptr;
        const Token* value = take(Token::Type::kText);
        // A bare word is taken whatever it says, so even "and" is a value in this position.
        if (value == nullptr) value = take(Token::Type::kWord);
        return value ? clause(Node::Kind::kSubjectOU, value->text) : nullptr;
    }

    // After "[field.OID]": "exists".
    NodePtr fieldTest(const std::string& field) {
        constexpr std::string_view kPrefix = "field.";
        if (!field.starts_with(kPrefix)) return nullptr;
        auto oid = oidContent(field.substr(kPrefix.size()));
        if (!oid || !accept(Token::Type::kWord, "exists")) return nullptr;
        return clause(Node::Kind::kFieldExists, std::move(*oid));
    }

    // The callers' loops guarantee a non-null `left`; a missing right operand fails the whole
    // expression.
    static NodePtr combine(Node::Kind kind, NodePtr left, NodePtr right) {
        return right ? node(kind, std::move(left), std::move(right)) : nullptr;
    }

    // Like accept, this moves on only when the token matches, which lets callers try one
    // alternative after another at the same position.
    const Token* take(Token::Type type) {
        if (at_ == tokens_.size() || tokens_[at_].type != type) return nullptr;
        return &tokens_[at_++];
    }

    bool accept(Token::Type type, std::string_view text) {
        if (at_ == tokens_.size() || tokens_[at_].type != type || tokens_[at_].text != text) {
            return false;
        }
        ++at_;
        return true;
    }

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    std::size_t terms_ = 0;
};

// In a chain of three, slot 2 and kRootSlot both give the last certificate and slot 3 gives
// nullptr. The pointer is borrowed from `chain`.
X509* certificateAt(const SignerChain& chain, std::size_t slot) {
    const auto& certificates = chain.certificates;
    if (slot == kRootSlot) return certificates.empty() ? nullptr : certificates.back().get();
    return slot < certificates.size() ? certificates[slot].get() : nullptr;
}

// Only the extension's presence counts; its value and critical flag are not looked at. `oid` must
// be DER content bytes as oidContent makes them, not dotted text.
bool hasExtension(X509* certificate, const std::string& oid) {
    for (int i = 0; i < X509_get_ext_count(certificate); ++i) {
        const ASN1_OBJECT* object = X509_EXTENSION_get_object(X509_get_ext(certificate, i));
        std::string_view content(reinterpret_cast<const char*>(OBJ_get0_data(object)),
                                 OBJ_length(object));
        if (content == oid) return true;
    }
    return false;
}

bool certificateTest(const Node& node, const SignerChain& chain) {
    X509* certificate = certificateAt(chain, node.slot);
    // A slot the chain does not reach makes the clause false, and therefore makes its negation
    // true.
    if (certificate == nullptr) return false;
    // A nullopt from subjectOU equals no string, so a subject with no unit or several fails the
    // comparison.
    if (node.kind == Node::Kind::kSubjectOU) return subjectOU(certificate) == node.value;
    return hasExtension(certificate, node.value);
}

}  // namespace

std::optional<std::string> subjectOU(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    int found = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, -1);
    // The second search starts after the first match; finding another unit makes the answer
    // ambiguous, so none is returned.
    if (found < 0 || X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, found) >= 0) {
        return std::nullopt;
    }
    unsigned char* text = nullptr;
    // Conversion to UTF-8 lets the same name compare equal whichever ASN.1 string type the
    // certificate uses. The length is kept, so a zero byte inside the text does not cut it short.
    int length =
        ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, found)));
    OpenSslOwned<unsigned char> utf8(text);
    if (length < 0) return std::nullopt;
    return std::string(reinterpret_cast<char*>(utf8.get()), std::size_t(length));
}

// Children are dereferenced unchecked: the parser gives kAnd and kOr both of them and kNot only
// the left one.
bool holds(const Node& node, const SignerChain& chain) {
    switch (node.kind) {
        case Node::Kind::kAnd:
            return holds(*node.left, chain) && holds(*node.right, chain);
        case Node::Kind::kOr:
            return holds(*node.left, chain) || holds(*node.right, chain);
        case Node::Kind::kNot:
            return !holds(*node.left, chain);
        case Node::Kind::kAnchorAppleGeneric:
            // The subject and field clauses do not consult this flag, so a requirement depends on
            // the anchor only where it contains this clause.
            return chain.anchored;
        case Node::Kind::kSubjectOU:
        case Node::Kind::kFieldExists:
            return certificateTest(node, chain);
    }
    return false;
}

std::optional<Requirement> Requirement::compile(std::string_view text) {
    // Needed before parsing, because field clauses convert their OIDs through OpenSSL.
    initCryptoLibrary();
    auto tokens = tokenize(text);
    if (!tokens) return std::nullopt;
    NodePtr root = Parser(std::move(*tokens)).requirement();
    if (!root) return std::nullopt;
    return Requirement(std::move(root));
}

Requirement::Requirement(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here, where Node is a complete type, as unique_ptr needs for deleting it. A moved-from
// Requirement has a null root_ and must not be passed to a check, which dereferences it.
Requirement::~Requirement() = default;
Requirement::Requirement(Requirement&&) noexcept = default;
Requirement& Requirement::operator=(Requirement&&) noexcept = default;

}  // namespace platform::codesign
