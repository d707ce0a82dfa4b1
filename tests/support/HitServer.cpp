/*
 * Runs an HTTP server on its own thread and shares what it receives with the test thread. The GET
 * handler appends each target under the mutex, then signals one condition variable, which wakes
 * WaitFor and also the stalled handlers. Stop releases those handlers, ends the listener and joins
 * its thread.
 */
#include "tests/support/HitServer.h"
#include <chrono>
#include <httplib.h>

namespace testing_support {

HitServer::HitServer() : m_Server(std::make_unique<httplib::Server>()) {
    m_Server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Targets.push_back(request.target);
        }
        m_Changed.notify_all();
        if (m_Stalling) {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // Waiting gives up the mutex, so Targets, Count and other handlers can still take it.
            m_Changed.wait(lock, [this] { return m_Stopping.load(); });
        }
        response.status = 200;
    });
    // Binding before the thread starts makes the port known to Endpoint once construction ends.
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    for (int i = 0; i < 200 && !m_Server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

HitServer::~HitServer() { Stop(); }

std::string HitServer::Endpoint() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/collect"; }

void HitServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the mutex although atomic: otherwise a handler between its check and its sleep
        // could miss the notification, and the join would hang.
        m_Stopping = true;
    }
    m_Changed.notify_all();
    if (m_Server) m_Server->stop();
    if (m_Thread.joinable()) m_Thread.join();
}

std::vector<std::string> HitServer::Targets() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Targets;
}

std::size_t HitServer::Count() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Targets.size();
}

bool HitServer::WaitFor(std::size_t count, double seconds) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_Targets.size() >= count; });
}

} // namespace testing_support
