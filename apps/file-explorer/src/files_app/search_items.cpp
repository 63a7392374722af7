/*
 * Builds what the window publishes to search: an item each for a collaborative record, a sidebar
 * place and a remote account, plus the record's "reveal" action and resource. Each item's id
 * starts with its source's prefix. Each item also gets a localized category and an action made of
 * an encoded address, a handler name and an argument. A record's address pairs
 * "files.record:<uuid>" with the same action name that record_resource attaches through
 * reveal_record_action, so a search result and the resource it reveals agree.
 */
#include "files_app/search_items.h"

#include "files_app/action_catalog.h"
#include "i18n/i18n.h"
#include "sys/utf8.h"
#include "vask_actions/action_address.h"
#include "vask_ui/icons.h"

namespace files::app {

namespace va = vask_actions;
namespace search = vask_ui::search;

namespace {

// Shared by record_item's address and reveal_record_action, keeping the two in step.
constexpr std::string_view kRevealAction = "reveal";

std::string record_resource_id(const collab_types::Uuid& record_id) {
  return "files.record:" + record_id.to_string();
}

}  // namespace

std::string record_item_id(const collab_types::Uuid& record_id) {
  return std::string(kRecordItemPrefix) + record_id.to_string();
}

// The place's native path goes into the id unconverted; only the subtitle uses the lossy UTF-8
// form.
std::string place_item_id(const places::Place& place) {
  return std::string(kPlaceItemPrefix) + place.path.native();
}

search::SearchItem record_item(const model::IndexedRecord& record) {
  search::SearchItem item;
  item.id = record_item_id(record.record_id);
  item.title = record.display_name;
  // The subtitle names the parent folder, lossily converted to UTF-8, and the record id.
  item.subtitle = i18n::t_args("files-search-record-provenance",
                               {{"path", sys::lossy_utf8(record.path.parent_path().native())},
                                {"record", record.record_id.to_string()}});
  item.icon = vask_ui::icons::icon_name(vask_ui::icons::icon_for_path(record.path, record.is_dir));
  item.category = i18n::t("files-search-collaborative-records");
  // Address, handler and argument: the handler "files.reveal-record" receives the record id as
  // text, the same payload reveal_record_action carries.
  item.action = {va::ActionAddress::encode(record_resource_id(record.record_id), kRevealAction),
                 "files.reveal-record", record.record_id.to_string()};
  return item;
}

search::SearchItem place_item(const places::Place& place) {
  search::SearchItem item;
  item.id = place_item_id(place);
  item.title = place.label;
  item.subtitle = sys::lossy_utf8(place.path.native());
  item.icon = vask_ui::icons::icon_name(place.icon);
  item.category = i18n::t("files-a11y-places");
  // One resource id serves as both the encoded address and the handler's argument.
  const std::string resource = place_resource_id(place.path);
  item.action = {va::ActionAddress::encode(resource, "open"), "files.open", resource};
  return item;
}

search::SearchItem remote_account_item(const remote::RemoteAccount& account) {
  search::SearchItem item;
  item.id = std::string(kRemoteAccountItemPrefix) + account.id;
  item.title = account.label;
  // Without a provider the subtitle stays empty.
  if (account.provider) item.subtitle = remote::provider_display_name(*account.provider);
  // The searchable text adds the provider name, e.g. "Work" and "WebDAV" give "Work WebDAV"; with
  // no provider it is just the title, with no trailing space.
  item.text = item.subtitle.empty() ? item.title : item.title + " " + item.subtitle;
  // The sidebar shows remote accounts with the workspace icon.
  item.icon = vask_ui::icons::icon_name(vask_ui::icons::Icon::Workspace);
  item.category = i18n::t("files-place-remote-accounts");
  // The handler receives the account id, not the encoded resource.
  item.action = {
      va::ActionAddress::encode(remote_account_resource_id(account.id), "open-remote-account"),
      "files.remote-account", account.id};
  return item;
}

va::ActionSpec reveal_record_action(const collab_types::Uuid& record_id, std::string title) {
  // A Navigate action whose payload is the record id as a string.
  return va::ActionSpec(std::string(kRevealAction), std::move(title), OperationKind::Navigate,
                        "files.reveal-record", va::Payload::string(record_id.to_string()));
}

va::Resource record_resource(const model::IndexedRecord& record) {
  std::string id = record_resource_id(record.record_id);
  // A resource of type "files.record", named by the record's display name, with the reveal action
  // as its one action.
  return va::Resource(std::move(id), "files.record", record.display_name)
      .with_action(reveal_record_action(record.record_id, "Reveal in Files"));
}

}  // namespace files::app
