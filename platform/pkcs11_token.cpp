// The one file that uses OpenSSL's ENGINE API, deprecated in OpenSSL 3: the pkcs11 engine
// (libp11, Debian's libengine-pkcs11-openssl) is what Debian packages to reach a PKCS#11 token
// from OpenSSL today. Once a PKCS#11 provider for OpenSSL 3 is packaged, a URI goes to
// OSSL_STORE and this file goes away. The file is compiled on its own, outside the unity build,
// so that the deprecation warnings are silenced here and nowhere else.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "platform/pkcs11_token.h"

#include <openssl/crypto.h>
#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/ui.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "platform/crypto_library.h"
#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform::pkcs11 {
namespace {

constexpr std::string_view kScheme = "pkcs11:";
constexpr std::size_t kPinFileLimit = 4096;
// More issuers than any code-signing chain has; a token whose identifiers loop stops here.
constexpr int kIssuerLimit = 8;

// A PIN in memory, cleansed when it goes: a plain fill of memory about to be freed may be left
// out by the compiler.
struct Secret {
    std::string text;
    ~Secret() { OPENSSL_cleanse(text.data(), text.size()); }
};

// The first line of the file, without its line break.
void readPin(const std::string& pinFile, Secret& pin) {
    pin.text = readFileUpTo(pinFile, kPinFileLimit, {.followLink = true});
    std::size_t end = pin.text.find_first_of("\r\n");
    if (end != std::string::npos) {
        OPENSSL_cleanse(pin.text.data() + end, pin.text.size() - end);
        pin.text.resize(end);
    }
    if (pin.text.empty()) throw std::runtime_error(pinFile + ": no PIN on its first line");
}

// RFC 7512's percent-encoding taken off a value ("%20" for a space).
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        std::string digits(text.substr(i + 1, 2));
        if (digits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[1]))) {
            throw std::runtime_error("a PKCS#11 URI with a \"%\" not followed by two hex digits");
        }
        decoded += char(std::stoi(digits, nullptr, 16));
        i += 2;
    }
    return decoded;
}

std::string hexPercentEncoded(const ASN1_OCTET_STRING* bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string encoded;
    for (int i = 0; i < ASN1_STRING_length(bytes); ++i) {
        unsigned char byte = ASN1_STRING_get0_data(bytes)[i];
        encoded += {'%', kDigits[byte >> 4], kDigits[byte & 0xf]};
    }
    return encoded;
}

// Answers every request for a PIN with a failure and records that one was made: nothing is
// ever prompted for on a terminal.
int refusePrompt(UI* ui, UI_STRING*) {
    if (auto* asked = static_cast<bool*>(UI_get0_user_data(ui))) *asked = true;
    return 0;
}

UI_METHOD* nonPromptingUi() {
    static UI_METHOD* const method = [] {
        UI_METHOD* made = UI_create_method("no PIN prompt");
        if (!made || UI_method_set_reader(made, refusePrompt) != 0) {
            throw std::runtime_error("cannot set up the PKCS#11 PIN handling");
        }
        return made;
    }();
    return method;
}

// The reason of the first error OpenSSL or the engine recorded ("PIN incorrect", "object not
// found"), the queue emptied.
std::string firstReason() {
    unsigned long code = ERR_peek_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    return reason ? reason : "unknown failure";
}

std::runtime_error failure(const std::string& uri, const std::string& reason) {
    if (reason == "object not found") {
        return std::runtime_error(uri + ": not found: no token matches the URI, or the token " +
                                  "holds no such object");
    }
    return std::runtime_error(uri + ": " + reason);
}

// The pkcs11 engine once it was loaded in this process, else nothing. It binds only once per
// process (a second load fails while the first is in use), so the first load adds it to
// OpenSSL's list of engines and later ones take it from there.
ENGINE* listedEngine() {
    for (ENGINE* engine = ENGINE_get_first(); engine; engine = ENGINE_get_next(engine)) {
        if (std::string_view(ENGINE_get_id(engine)) == "pkcs11") return engine;
    }
    return nullptr;
}

ENGINE* loadedEngine() {
    if (ENGINE* listed = listedEngine()) return listed;
    std::string library = std::string(OPENSSL_info(OPENSSL_INFO_ENGINES_DIR)) + "/pkcs11.so";
    ENGINE* engine = ENGINE_by_id("dynamic");
    if (!engine || !ENGINE_ctrl_cmd_string(engine, "SO_PATH", library.c_str(), 0) ||
        !ENGINE_ctrl_cmd_string(engine, "ID", "pkcs11", 0) ||
        !ENGINE_ctrl_cmd_string(engine, "LIST_ADD", "1", 0) ||
        !ENGINE_ctrl_cmd_string(engine, "LOAD", nullptr, 0)) {
        ERR_clear_error();
        ENGINE_free(engine);
        throw std::runtime_error(library + ": the OpenSSL pkcs11 engine cannot be loaded " +
                                 "(Debian package libengine-pkcs11-openssl)");
    }
    return engine;
}

// The pkcs11 engine started on one module for the time of a load; a key it gives holds its
// own reference to the engine. Every reference ends before the program does: the engine's
// finish closes the module's sessions, which a module may no longer take once its own
// destructors have run at exit.
class Engine {
  public:
    explicit Engine(const std::string& module) {
        initCryptoLibrary();
        // A run reaches one module: the engine keeps the first while one of its keys lives.
        static const std::string runModule = module;
        if (module != runModule) {
            throw std::runtime_error("PKCS#11 module " + module + ": one run reaches one " +
                                     "module, and this one already uses " + runModule);
        }
        if (!attributesIfPresent(module, Links::followed)) {
            throwError(ENOENT, "PKCS#11 module " + module);
        }
        engine_ = loadedEngine();
        // QUIET: the engine's own messages would go to standard error.
        if (!ENGINE_ctrl_cmd_string(engine_, "QUIET", nullptr, 0) ||
            !ENGINE_ctrl_cmd_string(engine_, "MODULE_PATH", module.c_str(), 0) ||
            !ENGINE_init(engine_)) {
            ERR_clear_error();
            ENGINE_free(engine_);
            throw std::runtime_error("PKCS#11 module " + module + " cannot be started");
        }
    }
    ~Engine() {
        ENGINE_finish(engine_);
        ENGINE_free(engine_);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine keeps its own copy, which it cleanses when it drops it.
    void setPin(const Secret& pin) {
        if (!ENGINE_ctrl_cmd_string(engine_, "PIN", pin.text.c_str(), 0)) {
            ERR_clear_error();
            throw std::runtime_error("the PIN cannot be handed to the pkcs11 engine");
        }
    }

    OpenSslOwned<EVP_PKEY> privateKey(const std::string& uri, bool& pinAsked) {
        ERR_clear_error();
        return OpenSslOwned<EVP_PKEY>(
            ENGINE_load_private_key(engine_, uri.c_str(), nonPromptingUi(), &pinAsked));
    }

    // Nothing when the token holds no certificate there.
    OpenSslOwned<X509> certificate(const std::string& uri) {
        struct {
            const char* uri;
            X509* certificate;
        } request{uri.c_str(), nullptr};
        ERR_clear_error();
        ENGINE_ctrl_cmd(engine_, "LOAD_CERT_CTRL", 0, &request, nullptr, 1);
        return OpenSslOwned<X509>(request.certificate);
    }

  private:
    ENGINE* engine_ = nullptr;
};

// The URI of the certificate that issued `certificate`, on the same token as `path`.
std::optional<std::string> issuerUri(const std::string& path, X509* certificate) {
    const ASN1_OCTET_STRING* keyId = X509_get0_authority_key_id(certificate);
    if (!keyId || X509_check_issued(certificate, certificate) == X509_V_OK) return std::nullopt;
    std::string uri(kScheme);
    std::string_view attributes = std::string_view(path).substr(kScheme.size());
    while (!attributes.empty()) {
        std::string_view attribute = attributes.substr(0, attributes.find(';'));
        attributes.remove_prefix(std::min(attributes.size(), attribute.size() + 1));
        if (!attribute.starts_with("object=") && !attribute.starts_with("id=") &&
            !attribute.starts_with("type=")) {
            uri.append(attribute).append(";");
        }
    }
    return uri + "id=" + hexPercentEncoded(keyId) + ";type=cert";
}

}  // namespace

bool isTokenUri(const std::string& text) {
    return text.starts_with(kScheme);
}

TokenUri parseTokenUri(const std::string& uri) {
    std::size_t queryStart = uri.find('?');
    TokenUri parsed{uri.substr(0, queryStart), P11_KIT_PROXY_MODULE};
    std::string_view query;
    if (queryStart != std::string::npos) query = std::string_view(uri).substr(queryStart + 1);
    while (!query.empty()) {
        std::string_view attribute = query.substr(0, query.find('&'));
        query.remove_prefix(std::min(query.size(), attribute.size() + 1));
        if (!attribute.starts_with("module-path=")) {
            throw std::runtime_error(
                parsed.path + ": the URI's query may hold module-path alone; a PIN comes from " +
                "--pin-file FILE, never from the command line");
        }
        parsed.module = percentDecoded(attribute.substr(attribute.find('=') + 1));
    }
    return parsed;
}

OpenSslOwned<EVP_PKEY> loadTokenKey(const std::string& uri,
                                    const std::optional<std::string>& pinFile) {
    TokenUri parsed = parseTokenUri(uri);
    Engine engine(parsed.module);
    if (pinFile) {
        Secret pin;
        readPin(*pinFile, pin);
        engine.setPin(pin);
    }
    bool pinAsked = false;
    OpenSslOwned<EVP_PKEY> key = engine.privateKey(parsed.path, pinAsked);
    if (key) return key;
    if (pinAsked) {
        ERR_clear_error();
        throw std::runtime_error(parsed.path +
                                 ": the token has no PIN pad and asks for a PIN: give --pin-file " +
                                 "FILE");
    }
    throw failure(parsed.path, firstReason());
}

OpenSslOwned<STACK_OF(X509)> loadTokenChain(const std::string& uri) {
    TokenUri parsed = parseTokenUri(uri);
    Engine engine(parsed.module);
    OpenSslOwned<X509> certificate = engine.certificate(parsed.path);
    if (!certificate) throw failure(parsed.path, firstReason());
    OpenSslOwned<STACK_OF(X509)> chain(sk_X509_new_null());
    X509* last = certificate.get();
    if (!chain || !sk_X509_push(chain.get(), certificate.release())) {
        throw std::runtime_error("cannot hold a certificate chain");
    }
    for (int depth = 0; depth < kIssuerLimit; ++depth) {
        auto next = issuerUri(parsed.path, last);
        OpenSslOwned<X509> issuer = next ? engine.certificate(*next) : nullptr;
        ERR_clear_error();
        if (!issuer || X509_check_issued(issuer.get(), last) != X509_V_OK ||
            X509_check_issued(issuer.get(), issuer.get()) == X509_V_OK) {
            break;
        }
        last = issuer.get();
        if (!sk_X509_push(chain.get(), issuer.release())) {
            throw std::runtime_error("cannot hold a certificate chain");
        }
    }
    return chain;
}

}  // namespace platform::pkcs11
