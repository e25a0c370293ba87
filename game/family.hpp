#pragma once
// A family's members as one compile-time list. Each member is a one-line class carrying its
// name and constants; the registry, the class-wide state, the soldier's wake-up table and the
// typed tests all walk the list instead of naming the members again.
#include <type_traits>

namespace game {

template <class... Member>
struct Members;

template <template <class> class Keep, class List>
struct OnlyOf;

template <class... Member>
struct Members {
    // Calls `f.template operator()<M>()` for every member M, in list order.
    template <class F>
    static void each(F&& f) {
        (f.template operator()<Member>(), ...);
    }
    // The members for which Keep<M>::value holds, in list order.
    template <template <class> class Keep>
    using only = typename OnlyOf<Keep, Members>::type;
    // The members as the arguments of another template (a test framework's type list).
    template <template <class...> class To>
    using as = To<Member...>;
};

template <class... A, class... B>
Members<A..., B...> operator+(Members<A...>, Members<B...>) {
    return {};
}

template <template <class> class Keep, class... Member>
struct OnlyOf<Keep, Members<Member...>> {
    using type = decltype((Members<>{} + ... +
                           std::conditional_t<Keep<Member>::value, Members<Member>, Members<>>{}));
};

}  // namespace game
