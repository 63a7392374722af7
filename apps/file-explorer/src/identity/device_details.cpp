// The texts that describe a person's certified devices.

#include <algorithm>
#include <limits>

#include "i18n/i18n.h"
#include "identity/identity_directory.h"

namespace files::identity {
namespace {

// ms is clamped to the largest signed 64-bit value before the cast, so a larger unsigned value
// cannot wrap to a negative time.
std::string format_ms(std::uint64_t ms) {
  // Beyond the signed range is beyond every calendar: format_time says the time is unknown.
  constexpr auto kLast = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return i18n::format_time(static_cast<std::int64_t>(std::min(ms, kLast)));
}

// Joins the held capabilities with ", " in the fixed order own, admit, host, read-all. For
// example, own and host give "own-text, host-text". When none is held, the member text is used
// instead.
std::string capabilities_text(const DeviceCapabilities& c) {
  std::string out;
  const std::pair<bool, std::string_view> held[] = {
      {c.can_own_workspaces, "files-device-cap-own"},
      {c.can_admit_devices, "files-device-cap-admit"},
      {c.can_act_as_host, "files-device-cap-host"},
      {c.can_read_all_workspaces, "files-device-cap-read-all"},
  };
  for (const auto& [has, id] : held) {
    if (!has) continue;
    if (!out.empty()) out += ", ";
    out += i18n::t(id);
  }
  return out.empty() ? i18n::t("files-device-cap-member") : out;
}

// Integer division truncates: 1'700'000'000'123'456'789 ns gives 1'700'000'000'123 ms.
std::optional<std::uint64_t> to_ms(std::optional<std::uint64_t> ns) {
  if (!ns) return std::nullopt;
  return *ns / 1'000'000;
}

}  // namespace

std::string expiry_text(std::optional<std::uint64_t> expires_at_ms) {
  if (!expires_at_ms) return i18n::t("files-no-expiry");
  return i18n::t_args("files-expires", {{"time", format_ms(*expires_at_ms)}});
}

std::vector<std::string> device_detail_lines(const KnownPerson& person) {
  std::vector<std::string> out;
  for (const CertifiedDevice& device : person.devices) {
    // The issue time is always present, so it is divided directly. The optional expiry goes
    // through to_ms and expiry_text.
    out.push_back(i18n::t_args("files-certified-device-detail",
                               {{"device", device.label},
                                {"fingerprint", device_fingerprint(device)},
                                {"capabilities", capabilities_text(device.capabilities)},
                                {"issued", format_ms(device.issued_at_ns / 1'000'000)},
                                {"expiry", expiry_text(to_ms(device.expires_at_ns))}}));
  }
  return out;
}

}  // namespace files::identity
