// A byte scanner run over JSON text before it is parsed: it bounds the nesting, refuses
// repeated member names and reports structural faults with messages of its own. The
// content of numbers and literals is left to the parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helper {

class JSONGuard {
  public:
    explicit JSONGuard(std::string_view bytes) : a(bytes) {}

    // Advances over blanks: tab, line feed, carriage return and space.
    void ws();
    // Scans one string token at `p` and returns its decoded text.
    std::string string();
    // Scans one value at `p`; `depth` is its nesting depth, 0 for the top level.
    void value(int depth = 0);

    bool atEnd() const { return p >= static_cast<std::ptrdiff_t>(a.size()); }

  private:
    // One string token, its quotes included. Plain: printable ASCII and no escape, its own
    // text. Simple: printable ASCII and escapes other than \u, a JSON string however it
    // is decoded.
    struct Token {
        std::string_view bytes;
        bool plain = false;
        bool simple = false;
    };

    Token token();
    void skipString();
    void array(int depth);
    void object(int depth);
    void bareToken();
    char byte() const { return a[static_cast<std::size_t>(p)]; }

    std::string_view a;
    std::ptrdiff_t p = 0;
};

}  // namespace helper
