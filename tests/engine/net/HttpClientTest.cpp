// The background HTTP client against a local server: requests arrive once, a dead or stalled server
// costs the frame loop nothing, and nothing piles up.
#include "engine/net/HttpClient.h"
#include "engine/net/UrlQuery.h"
#include "tests/support/HitServer.h"
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using engine::HttpClient;
using engine::HttpClientSettings;
using testing_support::HitServer;

namespace {

using Clock = std::chrono::steady_clock;

/// Polls the client once per 16 ms "frame" for `seconds`; the longest single poll, in milliseconds.
double PollFor(HttpClient& client, double seconds) {
    // Only the Poll() call is timed and the sleep is left out, so the result is the time the
    // client itself would take from a frame.
    double longest = 0.0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const auto before = Clock::now();
        client.Poll();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return longest;
}

} // namespace

TEST(HttpClient, EachRequestReachesTheServerOnceWithItsQuery) {
    HitServer server;
    HttpClient client;
    const std::vector<std::string> sent = {"/collect?v=1&cd=Menu", "/collect?v=1&cd=Level%20Started%20%3A1",
                                           "/collect?v=1&cd=RU"};
    for (const std::string& target : sent) EXPECT_TRUE(client.Get("http://127.0.0.1:" + std::to_string(server.Port()) + target));
    PollFor(client, 0.0);
    // Waits until nothing is pending, but for 5 seconds at most, so a request that gets lost fails
    // the checks below and does not hang the run.
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (client.Pending() > 0 && Clock::now() < end) PollFor(client, 0.05);
    EXPECT_EQ(client.Pending(), 0u);
    EXPECT_EQ(client.GetStats().completed, 3u);
    EXPECT_EQ(client.GetStats().failed, 0u);
    std::vector<std::string> got = server.Targets();
    std::vector<std::string> want = sent;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "two requests may be on the wire at once, so only the set is fixed";
}

TEST(HttpClient, ADeadOrStalledServerCostsNoFrameTimeAndNothingIsRetried) {
    for (bool stalled : {false, true}) {
        SCOPED_TRACE(stalled ? "stalled server" : "stopped server");
        HitServer server;
        // Taken while the server is still running, so both cases ask for the same address.
        const std::string url = server.Endpoint() + "?v=1";
        if (stalled) server.SetStalling(true);
        else server.Stop();  // the port is closed: connections are refused
        HttpClientSettings settings;
        settings.connectTimeoutMs = 300;
        settings.totalTimeoutMs = 400;
        HttpClient client(settings);
        // Get() only accepts the request and returns true even though the server cannot answer;
        // the failure shows later in the stats.
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(client.Get(url));
        // Five requests, two at a time, each ended by the 0.4 s timeout at the latest.
        const double longest = PollFor(client, 2.0);
        EXPECT_LT(longest, 25.0) << "one poll blocked the frame for " << longest << " ms";
        EXPECT_EQ(client.Pending(), 0u) << "requests are still waiting long after their timeout";
        EXPECT_EQ(client.GetStats().failed, 5u);
        EXPECT_EQ(client.GetStats().completed, 0u);
        // The stalled server counts requests it does not answer, so a retry would push the count
        // above 5. The stopped one sees none.
        EXPECT_EQ(server.Count(), stalled ? 5u : 0u) << "a request reached the server more than once";
    }
}

TEST(HttpClient, TheQueueIsBoundedAndOnlyHttpAddressesAreTaken) {
    HttpClientSettings settings;
    settings.maxQueued = 3;
    HttpClient client(settings);
    int taken = 0;
    // Nothing is polled in between, so accepted requests pile up to the limit: three are taken and
    // the other two are refused and counted as dropped.
    for (int i = 0; i < 5; ++i) taken += client.Get("http://127.0.0.1:9/collect") ? 1 : 0;
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(client.GetStats().dropped, 2u);
    for (const char* bad : {"ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/collect", "http://a b/", "http://"}) {
        SCOPED_TRACE(bad);
        // A new client for each address, because the full queue above would refuse even a good one
        // and hide the reason.
        HttpClient fresh;
        EXPECT_FALSE(fresh.Get(bad));
        EXPECT_EQ(fresh.Pending(), 0u);
    }
    EXPECT_TRUE(HttpClient().Get("HTTPS://127.0.0.1/collect")) << "the scheme is case-blind";
}

TEST(UrlQuery, ValuesAreEscapedAndNamesKeepTheirOrder) {
    // Letters, digits and "-._~" pass unchanged, and each other byte becomes '%' with two
    // uppercase hex digits. A space is "%20" and not '+', and the two UTF-8 bytes of an accented
    // letter are escaped one by one.
    const struct {
        const char* value;
        const char* escaped;
    } cases[] = {
        {"Purrvale Main Menu", "Purrvale%20Main%20Menu"},
        {"Level Started :3", "Level%20Started%20%3A3"},
        {"a&b=c?d#e/f+g", "a%26b%3Dc%3Fd%23e%2Ff%2Bg"},
        {"1080x1920", "1080x1920"},
        {"-._~", "-._~"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"100%", "100%25"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::UrlQuery::Escape(c.value), c.escaped) << c.value;
    engine::UrlQuery q;
    q.Add("v", "1").Add("cd", "a b").AddRaw("qt", "2500").Add("z", "185");
    // Pairs are joined by '&' in the order of the calls, with no leading '?', so the caller adds
    // that.
    EXPECT_EQ(q.Text(), "v=1&cd=a%20b&qt=2500&z=185");
}
