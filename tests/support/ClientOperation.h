#pragma once

#include <string_view>
#include <tuple>
#include <type_traits>

namespace test {

// What a test may know of a client operation from its member pointer alone (`&CClient::SignOut`; an overload is
// chosen with a static_cast to its type): its name, its result, and the arguments the recording client keeps of
// a call. Out parameters (non-constant references) are kept by address, every other argument as its decayed type.
template <class P>
using KeptArgument = std::conditional_t<std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>,
                                        std::remove_reference_t<P>*, std::decay_t<P>>;

template <class M>
struct ClientOperation;

template <class C, class R, class... P>
struct ClientOperation<R (C::*)(P...)> {
    using Result = R;
    using Args = std::tuple<KeptArgument<P>...>;
};

namespace detail {

// The compiler spells the member pointer in the function's own name ("... [with auto Op = &CClient::SignOut; ...]"
// or "... [Op = &CClient::SignOut]"); the operation's name is what follows its last "::".
constexpr std::string_view NameInSignature(std::string_view signature) {
    const std::size_t start = signature.find("Op = ");
    std::string_view value = signature.substr(start + 5);
    value = value.substr(0, value.find_first_of(";]"));
    while (!value.empty() && value.back() == ')') {
        value.remove_suffix(1);
    }
    return value.substr(value.rfind("::") + 2);
}

}  // namespace detail

// The name under which the recording client journals the operation `Op`; a renamed operation fails to compile.
template <auto Op>
constexpr std::string_view OperationName() {
    static_assert(std::is_member_function_pointer_v<decltype(Op)>, "a client operation is named by its member pointer");
    return detail::NameInSignature(__PRETTY_FUNCTION__);
}

}  // namespace test
