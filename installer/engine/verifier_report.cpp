#include "installer/engine/verifier_report.h"

namespace installer {
namespace {

const platform::Json* member(const platform::Json& report, const char* name) {
    if (!report.is_object()) return nullptr;
    auto found = report.find(name);
    return found == report.end() ? nullptr : &*found;
}

}  // namespace

platform::Json parseReport(const std::string& output) {
    return platform::parseJsonDocument(output);
}

bool isTrue(const platform::Json& report, const char* name) {
    const platform::Json* value = member(report, name);
    return value && value->is_boolean() && value->get<bool>();
}

bool isText(const platform::Json& report, const char* name) {
    const platform::Json* value = member(report, name);
    return value && value->is_string();
}

bool hasText(const platform::Json& report, const char* name, const std::string& wanted) {
    return isText(report, name) && report.at(name).get_ref<const std::string&>() == wanted;
}

bool hasInteger(const platform::Json& report, const char* name, std::int64_t wanted) {
    const platform::Json* value = member(report, name);
    return value && value->is_number_integer() && *value == wanted;
}

}  // namespace installer
