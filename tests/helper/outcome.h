// How a call of the helper's code ended, as one comparable text.
#pragma once

#include <functional>
#include <string>

#include "helper/failure.h"

namespace helpertest {

inline const std::string kReturned = "returned";
inline const std::string kOtherError = "other error";

// kReturned, "CODE message" for a Failure, or kOtherError for any other exception.
inline std::string outcomeOf(const std::function<void()>& call) {
    try {
        call();
        return kReturned;
    } catch (const helper::Failure& failure) {
        return failure.code() + " " + failure.message();
    } catch (...) {
        return kOtherError;
    }
}

}  // namespace helpertest
