#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <clocale>
#include <cstdio>
#include <filesystem>

#include "file_manager_service.h"
#include "host_window.h"
#include "qt_support.h"
#include "sys/log.h"
#include "vask_ui/automation.h"
#include "vask_ui/launch.h"

namespace vask_ui {
namespace {

/// The interactive window: the state document, the automation endpoint, the root widget and,
/// when the application takes them, other applications' requests to show items.
std::expected<void, LaunchError> run_window(const LaunchConfig& config,
                                            const LaunchArgs& launch_args) {
  if (config.state_document) {
    if (auto doc = config.state_document(); !doc) {
      sys::log::get("vask_ui::launch")->warn("state document unavailable: {}", doc.error());
    }
  }

  // The endpoint is set up before the window exists, so a refused socket path fails the launch
  // instead of leaving a window that nobody can drive.
  std::unique_ptr<automation::Server> automation_server;
  auto socket = automation::socket_path(launch_args.automation_socket());
  // Programs the window starts (a terminal, say) must not try to serve the same socket.
  unsetenv("VASK_AUTOMATION_SOCKET");
  if (socket) {
    auto server = automation::Server::listen(*socket);
    if (!server) return std::unexpected(LaunchError{server.error()});
    automation_server = std::move(*server);
    sys::log::get("vask_ui::automation")->info("serving automation on {}", socket->string());
  }

  qt::ensure_application();
  QGuiApplication::setApplicationName(QString::fromStdString(config.application_id));
  QGuiApplication::setDesktopFileName(QString::fromStdString(config.application_id));
  auto root = config.build(launch_args);
  if (!root) return std::unexpected(root.error());

  qt::HostWindow window(std::move(*root), Theme::light());
  Size size = config.default_size ? config.default_size() : Size{1280, 800};
  // A window as large as a small screen would put its bottom edge, with the title bar above
  // it, below the screen's.
  if (const QScreen* screen = window.screen()) {
    const QRect area = screen->availableGeometry();
    size = first_window_size(size,
                             {static_cast<float>(area.width()), static_cast<float>(area.height())});
  }
  window.setTitle(
      QString::fromStdString(config.title.empty() ? config.application_id : config.title));
  window.resize(static_cast<int>(size.width), static_cast<int>(size.height));
  window.show();
  if (automation_server) window.attach_automation(std::move(automation_server));
  // Declared after the window, so it stops answering before the window goes.
  std::unique_ptr<qt::FileManagerService> file_manager;
  if (config.show_request) {
    file_manager = std::make_unique<qt::FileManagerService>([&](const host::ShowRequest& request) {
      return window.answer_request(
          [&](Widget& root) { return config.show_request(root, request); });
    });
  }
  QGuiApplication::exec();
  return {};
}

}  // namespace

std::expected<void, LaunchError> run(const LaunchConfig& config, int argc, char** argv) {
  // Byte paths and archive member names are UTF-8 whatever the user's locale is.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  sys::log::init_default();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  auto parsed = LaunchArgs::parse(args, config.value_options, config.switches, config.scenarios);
  if (!parsed) return std::unexpected(parsed.error());
  LaunchArgs& launch_args = *parsed;
  launch_args.set_raw(std::vector<std::string>(argv, argv + argc));

  // "--help" and "--version" answer on the terminal and open nothing, not even a display.
  if (launch_args.help_requested() || launch_args.version_requested()) {
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : config.application_id;
    const std::string text =
        launch_args.help_requested() ? help_text(config, program) : version_text(config, program);
    std::fputs(text.c_str(), stdout);
    return {};
  }

  if (launch_args.scenario()) {
    // Screenshot mode never needs a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qt::ensure_application();
    if (!config.screenshot) return std::unexpected(LaunchError{"no screenshot callback"});
    return config.screenshot(launch_args);
  }
  return run_window(config, launch_args);
}

}  // namespace vask_ui
