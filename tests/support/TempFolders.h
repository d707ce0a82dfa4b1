// Folders tests make under the system's temporary folder, removed when the test process exits.
#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

/// A fresh empty folder under the system's temporary folder, removed when the test process exits.
std::filesystem::path FreshFolder(const std::string& name);

/// Removes `folder` with everything in it when the test process exits, so runs leave nothing behind;
/// PURRVALE_KEEP_TEST_FOLDERS=1 keeps them to look at after a failure.
void RemoveAtExit(const std::filesystem::path& folder);

} // namespace testing_support
