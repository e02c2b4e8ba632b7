#include "platform/json.h"

namespace platform {

Json parseJsonDocument(std::string_view text) {
    Json value = Json::parse(text);
    if (!value.is_structured()) {
        throw Json::parse_error::create(101, text.size(),
                                        "syntax error: top-level value is not an object or array",
                                        nullptr);
    }
    return value;
}

Json parseJsonFragment(std::string_view text) { return Json::parse(text); }

std::string writeJson(const Json& value) { return value.dump(); }

}  // namespace platform
