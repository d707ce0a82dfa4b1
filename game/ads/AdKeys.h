// The preference keys of the advertising glue and small helpers to read and write them.
#pragma once
#include <string_view>

namespace game {

/// Integers in the preference store; absent reads as 0. They are what existing saves hold: never
/// rename them. Without a store (tools, tests without one) reads give 0 and writes are dropped.
class AdKeys {
public:
    static constexpr std::string_view kAmazonAds = "AmazonAds";  // 1: the store edition
    static constexpr std::string_view kShowAds = "Show_Ads";     // 1: the interstitial chain; 0: network B's video zone
    static constexpr std::string_view kBanner = "banner";        // banner mode 0, 1 or 2
    static constexpr std::string_view kPop = "POP";              // 1: pop-ups allowed (the player has left the menu once)
    static constexpr std::string_view kPak = "PAK";              // 1: a network A banner view is on screen

    /// The "Show_Ads" value of a player who bought no advertising: neither 0 nor 1, so breaks in
    /// play show nothing.
    static constexpr int kShowAdsBoughtOff = 2;

    static int Get(std::string_view key);
    static void Set(std::string_view key, int value);
};

} // namespace game
