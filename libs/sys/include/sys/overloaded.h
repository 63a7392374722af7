#pragma once

namespace sys {

/// Builds one visitor out of several lambdas, for std::visit over a tagged union.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// clang before 17 does not deduce an aggregate's arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace sys
