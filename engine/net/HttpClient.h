// Fire-and-forget HTTP GET requests, sent in the background of the frame loop and never waited for.
#pragma once
#include "engine/core/System.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace engine {

/// Limits that keep a slow or dead server from costing the game anything.
struct HttpClientSettings {
    /// Requests waiting for a free slot; a request beyond this is dropped, never queued.
    std::size_t maxQueued = 16;
    /// Requests on the wire at once.
    int maxInFlight = 2;
    long connectTimeoutMs = 2000;
    /// The whole request, connection included; a server that accepts and never answers ends here.
    long totalTimeoutMs = 4000;
};

/// One step per frame (BeginFrame): queued requests are handed to the transfer engine, which moves
/// whatever data is ready without blocking, and finished requests are released. Responses are not
/// read and failures are only counted: a request is sent once or not at all, with no retries, so a
/// dead endpoint can never make requests pile up. Name lookups run off the main thread.
///
/// Only http:// and https:// addresses are accepted. The client is a world service; game code
/// reaches it with World::Service<HttpClient>() and never touches the transfer library itself.
class HttpClient : public System {
public:
    struct Stats {
        uint64_t accepted = 0;   // taken by Get
        uint64_t dropped = 0;    // refused by Get: queue full or a bad address
        uint64_t completed = 0;  // an answer came back (any status)
        uint64_t failed = 0;     // no answer: refused, timed out, unreachable
    };

    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Queues a GET of `url`; false when it is dropped (the queue is full or the address is not
    /// http or https). Never blocks.
    bool Get(std::string url);

    /// Starts queued requests, moves data, releases finished requests. Never blocks.
    void Poll();
    void BeginFrame(World&) override { Poll(); }

    /// Requests queued or on the wire.
    std::size_t Pending() const;
    const Stats& GetStats() const { return m_Stats; }
    const HttpClientSettings& Settings() const { return m_Settings; }

private:
    struct Transfers;
    void StartQueued();
    void Harvest();
    int InFlight() const; // transfers on the wire

    HttpClientSettings m_Settings;
    std::deque<std::string> m_Queue;
    std::unique_ptr<Transfers> m_Transfers;
    Stats m_Stats;
};

} // namespace engine
