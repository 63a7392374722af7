#pragma once

/// Descriptors that the desktop runtime keeps open for the program: a connected stream socket
/// per local service.
///
/// On this machine the runtime hands them down as inherited descriptors and names each in the
/// environment: VASK_SERVICE_FD_<NAME> holds the descriptor's number, where NAME is the service
/// name in upper case with every character outside A-Z and 0-9 turned into "_":
///
///   service     variable
///   "vask-fs"   VASK_SERVICE_FD_VASK_FS   the received-file service
///   "fs"        VASK_SERVICE_FD_FS        the same service under its older name
///   "nearby"    VASK_SERVICE_FD_NEARBY    the nearby runtime
///
/// The descriptor stays the runtime's: callers never close it and work on a duplicate.

#include <optional>
#include <string>
#include <string_view>

namespace runtime_portal {

/// "VASK_SERVICE_FD_" followed by the service name made into an environment name.
std::string service_fd_variable(std::string_view name);

/// The descriptor for the named service: nullopt when the variable is unset, is not a plain
/// decimal number, or names a descriptor that is not open.
std::optional<int> service_fd(std::string_view name);

}  // namespace runtime_portal
