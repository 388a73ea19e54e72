#pragma once
// The application's version, as the update service and the operator see it.

namespace quorvel {

inline constexpr const char* kAppVersion = QUORVEL_APP_VERSION;

}  // namespace quorvel
