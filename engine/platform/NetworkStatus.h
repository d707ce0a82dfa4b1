// Whether the device says it has a network connection (any kind), without contacting anything.
#pragma once

namespace engine {

/// What the operating system reports about the device's network, read fresh on every call and
/// never by sending a request. A desktop build has no such report and counts as online, unless the
/// environment variable PURRVALE_OFFLINE is set to anything other than "" or "0" (how a tester
/// plays an offline phone).
bool DeviceReportsNetwork();

} // namespace engine
