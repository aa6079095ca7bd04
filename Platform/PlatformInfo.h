#pragma once

namespace pellworth::platform {

// The name this build reports for its platform layer ("linux", "macos").
const char* platformName();

}  // namespace pellworth::platform
