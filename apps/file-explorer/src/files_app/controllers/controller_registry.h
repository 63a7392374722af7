#pragma once

#include <concepts>
#include <optional>

#include "files_app/outcome.h"
#include "files_app/window_context.h"

/// The window's controllers, listed once. Each is made from the window's context; the registry
/// hands a command to the one controller with a handler for it (the compiler refuses a command
/// that none or several handle), collects what their workers finished, and waits for them.
///
/// What a controller may have, found by its shape rather than declared:
/// - `Outcome handle(const Command&)` for each command it owns;
/// - `std::optional<Outcome> poll()`: hands over one finished piece of background work;
/// - `void wait_idle()`: blocks until its workers have nothing left (tests and the screenshot
///   scenarios only), or `settle(show)`, which waits and shows what comes itself.
namespace files::app {

template <class Controller, class Command>
concept HandlesCommand = requires(Controller& c, const Command& command) {
  { c.handle(command) } -> std::same_as<Outcome>;
};

template <class Controller>
concept PolledController = requires(Controller& c) {
  { c.poll() } -> std::same_as<std::optional<Outcome>>;
};

template <class Controller>
concept SettledController = requires(Controller& c) {
  c.wait_idle();
};

/// A controller that waits for its own answers and shows them as they come (a socket's).
template <class Controller>
concept SelfSettledController = requires(Controller& c, void (*show)(Outcome)) {
  c.settle(show);
};

/// One controller, made from the window's context.
template <class Controller>
struct RegisteredController {
  explicit RegisteredController(WindowContext& window) : controller(window) {}
  Controller controller;
};

template <class... Controllers>
class ControllerRegistry : private RegisteredController<Controllers>... {
 public:
  /// Makes the controllers in list order.
  explicit ControllerRegistry(WindowContext& window)
      : RegisteredController<Controllers>(window)... {}

  template <class Controller>
  Controller& get() {
    return static_cast<RegisteredController<Controller>&>(*this).controller;
  }
  template <class Controller>
  const Controller& get() const {
    return static_cast<const RegisteredController<Controller>&>(*this).controller;
  }

  /// How many controllers handle `Command`.
  template <class Command>
  static constexpr int kHandlers = (int{HandlesCommand<Controllers, Command>} + ...);

  /// Runs `command` in the controller that handles it.
  template <class Command>
  Outcome dispatch(const Command& command) {
    static_assert(kHandlers<Command> == 1, "a command has exactly one handler");
    Outcome outcome;
    (handle_in(get<Controllers>(), command, outcome) || ...);
    return outcome;
  }

  /// Takes at most one finished result of each controller's workers, in list order, and hands
  /// it to `show`; a controller with more waiting wakes the window again.
  template <class Show>
  void poll(Show&& show) {
    (poll_one(get<Controllers>(), show), ...);
  }

  /// Waits for every worker and takes every result, until a round takes none (a result may
  /// start more work: a restore reads the timeline again).
  template <class Show>
  void settle(Show&& show) {
    for (bool took = true; took;)
      took = (settle_one(get<Controllers>(), show) | ...);
  }

 private:
  template <class Controller, class Command>
  static bool handle_in(Controller& controller, const Command& command, Outcome& out) {
    if constexpr (HandlesCommand<Controller, Command>) {
      out = controller.handle(command);
      return true;
    } else {
      return false;
    }
  }
  template <class Controller, class Show>
  static void poll_one(Controller& controller, Show& show) {
    if constexpr (PolledController<Controller>) {
      if (auto outcome = controller.poll()) show(std::move(*outcome));
    }
  }
  template <class Controller, class Show>
  static bool settle_one(Controller& controller, Show& show) {
    if constexpr (SelfSettledController<Controller>) {
      controller.settle(show);
      return false;
    } else {
      if constexpr (SettledController<Controller>) controller.wait_idle();
      return drain_one(controller, show);
    }
  }
  template <class Controller, class Show>
  static bool drain_one(Controller& controller, Show& show) {
    bool took = false;
    if constexpr (PolledController<Controller>) {
      while (auto outcome = controller.poll()) {
        show(std::move(*outcome));
        took = true;
      }
    }
    return took;
  }
};

}  // namespace files::app
