// A local HTTP server on 127.0.0.1 for tests: records the requests it gets, or stalls them on purpose.
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testing_support {

/// Listens on a free port of 127.0.0.1 from construction to destruction (or Stop). Answers every GET
/// with 200 and an empty body, or, while stalling, holds each request open without answering until
/// the server stops.
class HitServer {
public:
    HitServer();
    ~HitServer();
    HitServer(const HitServer&) = delete;
    HitServer& operator=(const HitServer&) = delete;

    int Port() const { return m_Port; }
    /// "http://127.0.0.1:PORT/collect".
    std::string Endpoint() const;
    void SetStalling(bool stalling) { m_Stalling = stalling; }
    void Stop();

    /// The request targets received so far (path and query as sent).
    std::vector<std::string> Targets() const;
    std::size_t Count() const;
    /// Waits up to `seconds` for at least `count` requests; true if they came.
    bool WaitFor(std::size_t count, double seconds) const;

private:
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    std::atomic<bool> m_Stalling{false};
    std::atomic<bool> m_Stopping{false};
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::vector<std::string> m_Targets;
};

} // namespace testing_support
