// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <type_traits>
#include <variant>

// The numbers that the log, the JSON of kavlo-cli and the people reading them know each
// result of a device file read or a device operation by: 0 success, -1 the port or device not
// available (or, for a read, its own meaning), positive numbers the failing step. Each
// operation has its own result type; these are the only places its number is taken.
namespace loader {

template <typename Result>
concept NumberedResult = std::is_enum_v<Result>;

// A result whose enumerators stand for their own numbers. A result type where two
// enumerators share a number declares its own ErrorNumber beside it.
template <NumberedResult Result>
constexpr int ErrorNumber(Result result) {
    return static_cast<int>(result);
}

// A result that may come from one of several operations (the download of whichever kind of
// file is held, say).
template <typename... Results>
constexpr int ErrorNumber(const std::variant<Results...>& result) {
    return std::visit([](auto one) { return ErrorNumber(one); }, result);
}

// "Error # : 4003": how a failed result is logged.
template <typename Result>
std::string ErrorNumberText(const Result& result) {
    return "Error # : " + std::to_string(ErrorNumber(result));
}

}  // namespace loader
