#pragma once

#include <optional>
#include <string_view>

#include "core.h"

/// The history transport: history pages, versions and contents answered on reads of
/// attributes whose names encode the query, and the checked restore exchange (review, intent,
/// result) in the "user.nox.history-" attributes.
namespace workspace_sim::history_transport {

/// The answer to a read of a transport attribute; none when `name` is not one.
std::optional<AttributeValue> read(WorkspaceCore& core, std::string_view rel,
                                   std::string_view name);

/// Carries out a restore intent written to "user.nox.history-restore": 0 when its result is
/// recorded (readable right after), EALREADY for an intent seen before, else the refusal.
int submit_restore(WorkspaceCore& core, std::string_view rel, std::string_view intent);

}  // namespace workspace_sim::history_transport
