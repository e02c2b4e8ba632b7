// Our texts are UTF-8 (the engine's messages and the constants of texts.h); Qt's are UTF-16.
#pragma once

#include <QString>
#include <string_view>

namespace installer::app {

inline QString qt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace installer::app
