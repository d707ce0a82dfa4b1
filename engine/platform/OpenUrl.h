// Opening a web address in the system's browser (or the store application it hands it to).
#pragma once
#include <string>
#include <string_view>

namespace engine {

/// True when `url` is an address the game may open: "https://" followed by a host, with no spaces or
/// control characters. Otherwise false, and `reason` (if given) says why.
bool IsOpenableUrl(std::string_view url, std::string* reason = nullptr);

/// Opens an https:// address through SDL. Anything else is refused: false, with an error in the log.
/// False (and a warning) as well when the system could not open it.
bool OpenUrl(std::string_view url);

/// Whether OpenUrl hands addresses to the system at all. A headless run turns it off: nobody is at a
/// screen to see the browser, and a test run must not open one on the machine it runs on.
void SetUrlOpening(bool allowed);

} // namespace engine
