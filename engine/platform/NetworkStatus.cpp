/*
 * Decides online or offline from one environment variable: unset, empty or "0" means online.
 */
#include "engine/platform/NetworkStatus.h"
#include <cstdlib>
#include <cstring>

namespace engine {

bool DeviceReportsNetwork() {
    const char* offline = std::getenv("PURRVALE_OFFLINE");
    if (!offline) return true;
    return offline[0] == '\0' || std::strcmp(offline, "0") == 0;
}

} // namespace engine
