#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "item_state.h"

/// The documents the filesystem publishes for one item, computed from its record when they
/// are read. Every document fits its reader's bound: lists are cut (newest kept) and flagged
/// as truncated where the format has a flag for it.
namespace workspace_sim::projections {

/// "user.vask.sync": "local", "projected" or "downloading".
std::string sync_text(const ItemState& item);

/// "user.vask.availability". `inherited_pin`: a parent folder is pinned.
std::string availability(const ItemState& item, bool inherited_pin, std::uint64_t now_ms);

/// "user.vask.share"; none when the item was never shared.
std::optional<std::string> share(const ItemState& item, std::uint64_t now_ms);

/// "user.vask.history"; none for items without versions.
std::optional<std::string> history(const ItemState& item);

/// "user.vask.metadata"; none for items without media facts.
std::optional<std::string> metadata(const ItemState& item);

/// A grant's status at `now_ms`.
collab_types::GrantStatus grant_status(const Grant& grant, std::uint64_t now_ms);

/// Bytes already here of a transfer in flight at `now_ms`.
std::uint64_t completed_bytes(const Transfer& transfer, std::uint64_t now_ms);

}  // namespace workspace_sim::projections
