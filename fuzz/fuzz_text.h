// Small helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// `input` with every "@KEY_ID@" replaced by the build's release key id. The key is made when
// the build is configured, so a committed seed cannot hold its id; the marker lets seeds and
// mutations reach the checks that follow the key id.
inline std::string withKeyId(std::string_view input, std::string_view keyId) {
    constexpr std::string_view kMarker = "@KEY_ID@";
    std::string out;
    for (std::size_t at = 0;;) {
        std::size_t found = input.find(kMarker, at);
        out.append(input.substr(at, found - at));
        if (found == std::string_view::npos) return out;
        out.append(keyId);
        at = found + kMarker.size();
    }
}

}  // namespace fuzz
