// Nearby send in a real window against the simulator's nearby runtime on a real socket: the
// device chooser, an offer's notice and its buttons, the offer sheet and its destinations, the
// failure sheet and retry, cancel, the automation actions, and a runtime that stops answering.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "files_app/nearby_catalog.h"
#include "files_app/window_test_api.h"
#include "window_fixture.h"
#include "workspace_sim/nearby_runtime.h"

namespace files::app {
namespace {

using namespace std::chrono_literals;
namespace rc = runtime_collab;
namespace va = vask_actions;
using workspace_sim::FaultMode;
using State = rc::NearbyTransferState;

collab_types::Uuid id_of(std::uint8_t n) {
  collab_types::Uuid u;
  u.bytes.fill(n);
  return u;
}
const collab_types::Uuid kPhone = id_of(1), kTablet = id_of(2), kWatch = id_of(3);

class NearbyWindow : public WindowTest {
 protected:
  void SetUp() override {
    folder.file("notes.txt", "meeting notes\n");
    folder.file("report.txt", std::string(4000, 'r'));
    inbox = folder.folder("Inbox");
  }
  /// A runtime whose clock the test moves (1,000 bytes a second), and the window on it.
  void start(FaultMode fault = FaultMode::None) {
    runtime = std::make_shared<workspace_sim::NearbyRuntime>(
        std::vector<rc::NearbyDevice>{{kPhone, "Ada's phone", true},
                                      {kTablet, "Ada's tablet", true},
                                      {kWatch, "Ada's watch", false}},
        [this] {
          return workspace_sim::NearbyRuntime::Clock::time_point{} + runtime_ms.load() * 1ms;
        },
        1000);
    auto served = workspace_sim::NearbyService::on_socket_pair(runtime, fault);
    ASSERT_TRUE(served) << served.error();
    service = std::move(*served);
    runtime_end = service->take_client();
    WindowConfig config = local_config(config_dir.path(), folder.path());
    config.nearby_runtime = runtime_end.get();
    open_window(std::move(config));
    // A silent runtime is never waited for.
    if (fault == FaultMode::None) settle();
  }
  void settle() {
    inspect(*window).settle_background();
    render();
  }
  /// The status poll the window makes every two seconds, with the runtime's clock moved on.
  void poll_runtime(std::chrono::milliseconds runtime_step = 0ms) {
    settle();
    runtime_ms += runtime_step.count();
    // The frame two and a half seconds after the last one.
    clock.advance(2500ms);
    render();
    settle();
  }
  void select(const std::string& name) {
    window->state().selection().select_only(*window->state().index_of(folder.path() / name));
  }
  /// The payload of "files.nearby-send" for an entry of the folder and a device.
  std::string send_payload(const std::string& name, const collab_types::Uuid& device) const {
    const auto& entries = window->state().entries();
    const std::string entry =
        entry_resource_id(entries[*window->state().index_of(folder.path() / name)]);
    return "[\"" + entry + "\",\"" + device.to_string() + "\"]";
  }
  std::string notice() const { return window->state().notice().value_or(""); }
  /// The status node of a notice with buttons, as assistive technology reads it.
  std::optional<vask_ui::AccessNode> notice_node() const {
    for (const auto& node : window->accessibility().children) {
      if (node.role == vask_ui::AccessRole::Status) return node;
    }
    return std::nullopt;
  }
  std::vector<std::string> notice_buttons() const {
    std::vector<std::string> out;
    if (auto node = notice_node()) {
      for (const auto& button : node->children)
        out.push_back(button.name + (button.states.focused ? " (focused)" : ""));
    }
    return out;
  }
  /// Whether the file list holds the keyboard, as assistive technology is told.
  bool list_focused() const {
    for (const auto& node : window->accessibility().children) {
      if (node.role == vask_ui::AccessRole::List) return node.states.focused;
    }
    return false;
  }
  /// Clicks the notice's button `label` where the last frame drew it.
  void click_notice(std::string_view label) {
    auto node = notice_node();
    ASSERT_TRUE(node) << "no notice with buttons";
    for (const auto& button : node->children) {
      if (button.name != label) continue;
      click(button.bounds.center());
      settle();
      return;
    }
    FAIL() << label << " is not on the notice";
  }
  std::optional<std::size_t> menu_index(std::string_view label) const {
    for (std::size_t i = 0; i < inspect(*window).menu().size(); ++i) {
      if (inspect(*window).menu().entry(i).label == label) return i;
    }
    return std::nullopt;
  }
  std::vector<std::string> menu_labels() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < inspect(*window).menu().size(); ++i)
      out.push_back(inspect(*window).menu().entry(i).label);
    return out;
  }
  void choose(std::string_view label) {
    auto index = menu_index(label);
    ASSERT_TRUE(index) << label << " is not in the menu";
    click(inspect(*window).menu().item_rect(*index).center());
    settle();
  }
  /// Finds the runtime's transfer of this item; `last` holds it.
  bool find_transfer(const std::string& name) {
    for (const auto& t : runtime->status().transfers) {
      if (t.item_name == name) {
        last = t;
        return true;
      }
    }
    return false;
  }
  va::ActionOutcome act(std::string action, std::string payload, std::uint64_t handle = 1) {
    auto outcome = window->perform_action(
        {std::move(action), OperationKind::Effect, std::move(payload), {}, {handle}});
    render();
    return outcome;
  }

  std::filesystem::path inbox;
  std::atomic<long long> runtime_ms{0};
  std::shared_ptr<workspace_sim::NearbyRuntime> runtime;
  std::unique_ptr<workspace_sim::NearbyService> service;
  sys::UniqueFd runtime_end;
  rc::NearbyTransferStatus last;
};

TEST_F(NearbyWindow, TwoSelectedEntriesAskForOneAndNothingIsRequested) {
  start();
  window->state().selection().select_only(0);
  window->state().selection().add(1);
  const std::uint64_t next = inspect(*window).nearby_client().next_request_id();
  (void)window->perform(command::SendNearby{});
  EXPECT_EQ(notice(), "Select one file or folder to send.");
  EXPECT_EQ(inspect(*window).nearby_client().next_request_id(), next);
  EXPECT_FALSE(inspect(*window).menu().is_open());
}

TEST_F(NearbyWindow, TheChooserListsOnlineDevicesAndSendsTheSelectedEntry) {
  start();
  select("report.txt");
  window->handle_event(vask_ui::PointerMove{{300, 200}, {}});
  (void)window->perform(command::SendNearby{});
  EXPECT_EQ(notice(), "Looking for your certified devices…");
  settle();
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_EQ(menu_labels(),
            (std::vector<std::string>{"Send to Ada's phone", "Send to Ada's tablet"}));
  EXPECT_EQ(notice(), "Choose a certified device.");

  choose("Send to Ada's phone");
  EXPECT_EQ(notice(), "Nearby Send queued securely");
  ASSERT_TRUE(find_transfer("report.txt"));
  EXPECT_EQ(last.peer_device, kPhone);

  // The runtime's progress, then its completion, as the polls find them.
  poll_runtime(2200ms);
  EXPECT_EQ(notice(), "Nearby Send: 50% of report.txt sent to Ada's phone");
  poll_runtime(5000ms);
  EXPECT_EQ(notice(), "Nearby Send: report.txt arrived on Ada's phone");
}

TEST_F(NearbyWindow, AnOfferIsANoticeAndIsSavedOnlyWhenAcceptedIntoTheChosenDestination) {
  start();
  runtime->offer_incoming(kPhone, "Sketch.txt", "three cranes\n",
                          {{id_of(0xd1), "Inbox", inbox.string()}});
  runtime->offer_incoming(kTablet, "Notes.txt", "page 12\n",
                          {{id_of(0xd1), "Inbox", inbox.string()}});
  poll_runtime();
  // Two offers came at once: nothing opens over the window; the first is told, with its
  // buttons inside the status pill, and the second waits for it.
  EXPECT_FALSE(inspect(*window).sheet());
  EXPECT_EQ(notice(), "Nearby Send from Ada's phone: Sketch.txt");
  EXPECT_EQ(notice_buttons(), (std::vector<std::string>{"Accept", "Decline"}));
  const auto pill = notice_node();
  ASSERT_TRUE(pill);
  for (const auto& button : pill->children)
    EXPECT_TRUE(pill->bounds.contains(button.bounds.center())) << button.name;
  // A notice that waits for an answer does not fade.
  clock.advance(10s);
  render();
  EXPECT_TRUE(inspect(*window).status_pill_visible());

  click_notice("Accept");
  ASSERT_TRUE(inspect(*window).sheet());
  EXPECT_EQ(inspect(*window).sheet()->title, "Nearby Send from Ada's phone");
  EXPECT_EQ(inspect(*window).sheet()->summary, "Receive Sketch.txt?");
  EXPECT_FALSE(std::filesystem::exists(inbox / "Sketch.txt"));
  key(Key::Enter);  // "Choose a Destination"
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_EQ(menu_labels(),
            (std::vector<std::string>{"Save to Inbox", "Save to Inbox and use it for this session",
                                      "", "Decline"}));
  choose("Save to Inbox and use it for this session");
  EXPECT_EQ(notice(), "Nearby Send accepted.");
  std::ifstream saved(inbox / "Sketch.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "three cranes\n");
  EXPECT_EQ(runtime->remembered_destination(), inbox.string());

  // The second offer is told once the notices before it have been read.
  const std::string tablet = "Nearby Send from Ada's tablet: Notes.txt";
  poll_runtime();
  EXPECT_NE(notice(), tablet);
  for (int i = 0; i < 5 && notice() != tablet; ++i)
    poll_runtime();
  EXPECT_EQ(notice(), tablet);
  EXPECT_FALSE(inspect(*window).sheet());
}

TEST_F(NearbyWindow, AnOfferIsAnsweredFromTheKeyboard) {
  start();
  runtime->offer_incoming(kTablet, "Notes.txt", "page 12\n",
                          {{id_of(0xd1), "Inbox", inbox.string()}});
  poll_runtime();
  ASSERT_EQ(notice_buttons(), (std::vector<std::string>{"Accept", "Decline"}));
  // Tab after the window's last part reaches the notice's buttons; declining saves nothing and
  // gives the keyboard back.
  for (int i = 0; i < 8 && notice_buttons().front() == "Accept"; ++i)
    key(Key::Tab);
  EXPECT_EQ(notice_buttons(), (std::vector<std::string>{"Accept (focused)", "Decline"}));
  EXPECT_FALSE(list_focused()) << "the file list and the notice never hold the keyboard together";
  key(Key::Right);
  EXPECT_EQ(notice_buttons(), (std::vector<std::string>{"Accept", "Decline (focused)"}));
  key(Key::Enter);
  settle();
  EXPECT_EQ(notice(), "Nearby Send declined.");
  EXPECT_FALSE(notice_node());
  // The keyboard is back where it was, one part after the file list.
  key(Key::Tab, kShift);
  EXPECT_TRUE(list_focused());
  EXPECT_FALSE(std::filesystem::exists(inbox / "Notes.txt"));
  ASSERT_TRUE(find_transfer("Notes.txt"));
  EXPECT_EQ(last.state, State::Declined);
}

TEST_F(NearbyWindow, DecliningThroughTheCatalogClosesTheOfferSheet) {
  start();
  runtime->offer_incoming(kPhone, "Sketch.txt", "three cranes\n",
                          {{id_of(0xd1), "Inbox", inbox.string()}});
  poll_runtime();
  ASSERT_TRUE(find_transfer("Sketch.txt"));
  // Assistive technology presses Accept: the offer's sheet opens.
  const auto pill = notice_node();
  ASSERT_TRUE(pill);
  const auto accept = pill->children.front();
  ASSERT_TRUE(accept.default_action);
  EXPECT_TRUE(
      window->perform_semantic_action({vask_ui::access_action::press, *accept.default_action}));
  render();
  ASSERT_TRUE(inspect(*window).sheet());

  EXPECT_EQ(act("files.nearby-decide", R"(["decline",")" + last.transfer_id.to_string() + "\"]"),
            va::ActionOutcome(va::ActionCompleted{}));
  EXPECT_FALSE(inspect(*window).sheet())
      << "the offer was decided; its sheet has nothing left to ask";
  EXPECT_FALSE(notice_node()) << "nor has its notice";
  settle();
  EXPECT_EQ(notice(), "Nearby Send declined.");
  ASSERT_TRUE(find_transfer("Sketch.txt"));
  EXPECT_EQ(last.state, State::Declined);
}

TEST_F(NearbyWindow, AnOfferWhoseNoticeWasReplacedComesBack) {
  start();
  runtime->offer_incoming(kPhone, "sketch.txt", "lines", {});
  poll_runtime();
  // With nowhere to save it, the notice offers to show the offer instead of accepting it.
  EXPECT_EQ(notice_buttons(), (std::vector<std::string>{"Show", "Decline"}));
  click_notice("Show");
  ASSERT_TRUE(inspect(*window).sheet());
  EXPECT_EQ(inspect(*window).sheet()->details[1],
            "No approved writable workspace folder is available.");
  key(Key::Escape);
  EXPECT_EQ(notice_buttons(), (std::vector<std::string>{"Show", "Decline"}))
      << "closing the sheet decides nothing";

  // Another notice takes the pill; the offer comes back once that one has been read.
  window->state().selection().select_only(0);
  window->state().selection().add(1);
  (void)window->perform(command::SendNearby{});
  render();
  EXPECT_EQ(notice(), "Select one file or folder to send.");
  clock.advance(2s);
  render();
  EXPECT_EQ(notice(), "Select one file or folder to send.");
  clock.advance(2s);
  render();
  EXPECT_EQ(notice(), "Nearby Send from Ada's phone: sketch.txt");
  // Opening another folder clears the notice; the offer is told again at once.
  window->navigate(inbox);
  render();
  EXPECT_EQ(notice_buttons(), (std::vector<std::string>{"Show", "Decline"}));
}

TEST_F(NearbyWindow, AFailedSendShowsItsSheetAndIsRetried) {
  start();
  runtime->fail_next_send_to(kTablet);
  select("report.txt");
  (void)window->perform(command::SendNearbyTo{kTablet, folder.path() / "report.txt"});
  settle();
  poll_runtime(3000ms);  // half of it goes, then the tablet is out of range
  ASSERT_TRUE(inspect(*window).sheet());
  EXPECT_EQ(inspect(*window).sheet()->title, "Nearby Send failed");
  EXPECT_EQ(inspect(*window).sheet()->details.front(), "Certified device: Ada's tablet");
  EXPECT_EQ(notice(), "Nearby Send: the device went out of range");

  key(Key::Enter);  // "Retry"
  settle();
  EXPECT_EQ(notice(), "Retrying Nearby Send…");
  poll_runtime(3000ms);
  EXPECT_EQ(notice(), "Nearby Send: report.txt arrived on Ada's tablet");
}

TEST_F(NearbyWindow, AutomationSendsCancelsAndIsToldWhatCannotBeDone) {
  start();
  select("report.txt");
  const auto index = window->state().index_of(folder.path() / "report.txt");
  const std::string entry = entry_resource_id(window->state().entries()[*index]);
  auto resource = window->lookup_action_resource(entry);
  ASSERT_TRUE(resource);
  EXPECT_NE(resource->find_action("send-nearby-010101010101"), nullptr);
  EXPECT_EQ(resource->find_action("send-nearby-030303030303"), nullptr) << "the watch is offline";

  EXPECT_EQ(act("files.nearby-send", send_payload("report.txt", kPhone), 7),
            va::ActionOutcome(va::ActionPending{}));
  // While it is pending, every other action waits.
  EXPECT_EQ(act("files.refresh", "null", 8),
            va::ActionOutcome(va::ActionFailed{"another file operation is still running", ""}));
  settle();
  auto completion = window->take_action_completion({7});
  ASSERT_TRUE(completion);
  ASSERT_TRUE(std::holds_alternative<va::ActionCompleted>(*completion));
  ASSERT_TRUE(find_transfer("report.txt"));
  EXPECT_EQ(std::get<va::ActionCompleted>(*completion).output,
            "\"" + last.transfer_id.to_string() + "\"");

  poll_runtime(1000ms);
  const std::string transfer = "\"" + last.transfer_id.to_string() + "\"";
  EXPECT_EQ(act("files.nearby-retry", transfer),
            va::ActionOutcome(va::ActionFailed{"nearby transfer is not retryable", ""}));
  EXPECT_EQ(act("files.nearby-cancel", transfer), va::ActionOutcome(va::ActionCompleted{}));
  settle();
  EXPECT_EQ(notice(), "Nearby Send cancelled.");
  ASSERT_TRUE(find_transfer("report.txt"));
  EXPECT_EQ(last.state, State::Cancelled);
  poll_runtime();
  EXPECT_EQ(act("files.nearby-cancel", transfer),
            va::ActionOutcome(va::ActionFailed{"nearby transfer is not cancellable", ""}));
}

TEST_F(NearbyWindow, AStatusAnswerWithNothingNewDrawsNothing) {
  start();
  poll_runtime();
  clock.advance(2500ms);
  render();
  ASSERT_EQ(inspect(*window).nearby_client().unanswered(), 1u) << "the poll is on its way";
  inspect(*window).settle_background();
  EXPECT_EQ(inspect(*window).nearby_client().unanswered(), 0u);
  EXPECT_FALSE(window->needs_redraw());

  // A status that brings an offer does draw: its notice.
  runtime->offer_incoming(kPhone, "sketch.txt", "lines", {});
  settle();
  clock.advance(2500ms);
  window->sync(vask_ui::FrameContext{clock.now(), {1000, 700}, 1, &vask_ui::Theme::screenshot()});
  inspect(*window).settle_background();
  EXPECT_TRUE(window->needs_redraw());
  EXPECT_EQ(notice(), "Nearby Send from Ada's phone: sketch.txt");
}

TEST_F(NearbyWindow, ARuntimeThatStopsAnsweringIsGivenUpAndItsActionFails) {
  start(FaultMode::Silent);
  select("notes.txt");
  (void)window->perform(command::SendNearby{});
  EXPECT_EQ(notice(), "Looking for your certified devices…");
  // Its poll time passes unanswered: the window sleeps until something comes or time runs out,
  // instead of waking for the passed poll time again and again.
  clock.advance(3s);
  render();
  EXPECT_GT(window->next_wake_deadline(), std::optional(clock.now()));
  // The window never waits for it: a frame ten seconds on gives up on the runtime.
  clock.advance(8s);
  render();
  EXPECT_EQ(notice(), "Nearby Send: the nearby runtime did not answer");
  EXPECT_TRUE(window->watched_descriptors().empty());
  (void)window->perform(command::SendNearby{});
  EXPECT_EQ(notice(), "No certified devices are online.");
}

TEST_F(NearbyWindow, ARuntimeThatGoesAwayEndsThePendingAction) {
  start();
  service->set_fault(FaultMode::CloseBeforeAnswer);
  EXPECT_EQ(act("files.nearby-send", send_payload("notes.txt", kPhone), 9),
            va::ActionOutcome(va::ActionPending{}));
  settle();
  EXPECT_EQ(window->take_action_completion({9}),
            va::Completion(va::ActionFailed{"Nearby Send: the nearby runtime closed the connection",
                                            "files.nearby_failed"}));
  EXPECT_EQ(notice(), "Nearby Send: the nearby runtime closed the connection");
  EXPECT_TRUE(window->watched_descriptors().empty());
}

TEST(NearbyWithoutRuntime, SendingFindsNoDevices) {
  TempFolder folder, config;
  folder.file("a.txt");
  WindowConfig c;
  c.config_dir = config.path();
  c.start_folder = folder.path();
  c.in_workspace = [](const std::filesystem::path&) { return false; };
  FileExplorerWidget window(std::move(c));
  window.state().selection().select_only(0);
  (void)window.perform(command::SendNearby{});
  EXPECT_EQ(window.state().notice(), "No certified devices are online.");
  EXPECT_TRUE(window.watched_descriptors().empty());
}

}  // namespace
}  // namespace files::app
