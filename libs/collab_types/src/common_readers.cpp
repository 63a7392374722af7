/*
 * Readers shared by several record parsers: an id in any spelling Uuid::parse accepts (unlike the
 * canonical-only attribute names), and a history actor with both person and device required, each
 * read as 32 bytes.
 */
#include "collab_types/detail/record_reader.h"

namespace collab_types::detail {

bool read_uuid(JsonCursor& c, Uuid& out) {
  std::string_view text;
  if (!c.read_string_view(text)) return false;
  const auto parsed = Uuid::parse(text);
  if (!parsed) return false;
  out = *parsed;
  return true;
}

bool read_actor(JsonCursor& c, HistoryActor& out) {
  static constexpr FieldNames<2> kFields{"person", "device"};
  return read_record(c, kFields, required_fields({0, 1}), [&](std::size_t field) {
    return read_bytes32(c, field == 0 ? out.person : out.device);
  });
}

}  // namespace collab_types::detail
