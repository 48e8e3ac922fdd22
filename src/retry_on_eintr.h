#pragma once

#include <cerrno>

namespace configqx {

// A call fails when it gives a negative number or an empty optional.
template <class Result>
bool call_failed(const Result& result) {
    if constexpr (requires { result.has_value(); }) {
        return !result.has_value();
    } else {
        return result < 0;
    }
}

// Makes `call` again while it fails with EINTR: a signal that arrived
// during the call is no failure of the call.
template <class Call>
auto retry_on_eintr(Call&& call) {
    for (;;) {
        auto result = call();
        if (!(call_failed(result) && errno == EINTR)) return result;
    }
}

}  // namespace configqx
