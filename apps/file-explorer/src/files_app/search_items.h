#pragma once

#include <string>
#include <string_view>

#include "model/record_index_reader.h"
#include "places_sidebar/places.h"
#include "remote/account_view.h"
#include "vask_actions/resource.h"
#include "vask_ui/search.h"

/// What the window publishes into the search catalog: one item per indexed collaborative
/// record, per place of the sidebar and per remote account, each leading to the action that
/// opens it.
namespace files::app {

/// Item ids carry their source, so that one source's items can be replaced as a whole.
inline constexpr std::string_view kRecordItemPrefix = "record:";
inline constexpr std::string_view kPlaceItemPrefix = "place:";
inline constexpr std::string_view kRemoteAccountItemPrefix = "remote-account:";

std::string record_item_id(const collab_types::Uuid& record_id);
std::string place_item_id(const places::Place& place);

/// Titled with the file name; the subtitle tells the folder and the record id.
vask_ui::search::SearchItem record_item(const model::IndexedRecord& record);
vask_ui::search::SearchItem place_item(const places::Place& place);
/// Titled with the account's name; found by its provider's name ("WebDAV", "Nextcloud") too.
/// Choosing it shows the account's connection details.
vask_ui::search::SearchItem remote_account_item(const remote::RemoteAccount& account);

/// "reveal": shows the record's file in its folder, through "files.reveal-record" with the
/// record id. `title` is the text a client reads.
vask_actions::ActionSpec reveal_record_action(const collab_types::Uuid& record_id,
                                              std::string title);

/// "files.record:" + the record id: the resource a search result reveals, with its one action.
vask_actions::Resource record_resource(const model::IndexedRecord& record);

}  // namespace files::app
