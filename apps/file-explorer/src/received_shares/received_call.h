#pragma once

#include <expected>
#include <string>

#include "collab_messages/received_messages.h"
#include "wire_frame/frame_io.h"

namespace files::received_shares {

/// Sends `request` to the received-file service and returns its answer, or the user-facing
/// message of the step that failed (a refusal is "files-received-refused" with its code).
///
/// The service is the descriptor the desktop runtime keeps open for the program under the name
/// "vask-fs", or "fs" when there is none: the call works on a duplicate, which it closes, and
/// leaves the runtime's descriptor open. Everything must be over by `deadline`.
std::expected<collab_messages::ReceivedResponse, std::string> received_call(
    const collab_messages::ReceivedRequest& request, wire_frame::Deadline deadline);

}  // namespace files::received_shares
