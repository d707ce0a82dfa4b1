/*
 * Sends GET requests through libcurl's multi interface without blocking the frame. Get checks an
 * address and puts it in m_Queue; Poll moves waiting addresses into free slots, lets curl transfer
 * what is ready, and has Harvest count and release what finished. The queue and the live list have
 * no locks, so calls on one client must not overlap between threads.
 */
#include "engine/net/HttpClient.h"
#include "engine/core/Log.h"
#include <curl/curl.h>
#include <mutex>
#include <string_view>
#include <vector>

namespace engine {

namespace {

std::once_flag g_CurlInit;

bool HasHttpScheme(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // Spaces, line breaks and other control bytes are refused anywhere in the address. The cast
    // keeps bytes from 0x80 up, as in UTF-8, from counting as negative and being refused too.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

// The body of an answer is of no interest: it is read and thrown away so the transfer can finish.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

} // namespace

struct HttpClient::Transfers {
    CURLM* multi = nullptr;
    std::vector<CURL*> live;  // on the wire: counts against maxInFlight, cleaned up at teardown
};

HttpClient::HttpClient(HttpClientSettings settings) : m_Settings(settings), m_Transfers(std::make_unique<Transfers>()) {
    std::call_once(g_CurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_Transfers->multi = curl_multi_init();
    if (!m_Transfers->multi) Log::Error("HTTP: the transfer engine could not start; nothing will be sent");
}

HttpClient::~HttpClient() {
    CURLM* multi = m_Transfers->multi;
    if (!multi) return;
    // Whatever is still on the wire is abandoned: quitting never waits for a server.
    for (CURL* easy : m_Transfers->live) {
        // curl wants an easy handle taken out of the multi handle before it is cleaned up, and the
        // multi handle cleaned up last.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
}

bool HttpClient::Get(std::string url) {
    // Only waiting requests count here, not those on the wire: with the default limit, a 17th Get
    // before the next Poll finds 16 queued and is dropped.
    if (!m_Transfers->multi || !HasHttpScheme(url) || m_Queue.size() >= m_Settings.maxQueued) {
        ++m_Stats.dropped;
        return false;
    }
    ++m_Stats.accepted;
    m_Queue.push_back(std::move(url));
    return true;
}

std::size_t HttpClient::Pending() const { return m_Queue.size() + m_Transfers->live.size(); }

int HttpClient::InFlight() const { return static_cast<int>(m_Transfers->live.size()); }

void HttpClient::StartQueued() {
    while (InFlight() < m_Settings.maxInFlight && !m_Queue.empty()) {
        std::string url = std::move(m_Queue.front());
        m_Queue.pop_front();
        CURL* easy = curl_easy_init();
        // The address has already left the queue, so a failure here gives it up and the loop still
        // comes to an end.
        if (!easy) {
            ++m_Stats.failed;
            continue;
        }
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());  // the library keeps its own copy
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, m_Settings.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, m_Settings.totalTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Purrvale/1.0");
        // curl treats a returned count other than the one it offered as a write error, so Discard
        // reports the full size.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        if (curl_multi_add_handle(m_Transfers->multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            ++m_Stats.failed;
            continue;
        }
        m_Transfers->live.push_back(easy);
    }
}

void HttpClient::Harvest() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_Transfers->multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // CURLE_OK means that the exchange finished, so a 404 or an unfollowed redirect counts as
        // completed too. The result and the handle are read before the removal below, which
        // invalidates the message.
        if (message->data.result == CURLE_OK) ++m_Stats.completed;
        else ++m_Stats.failed;
        curl_multi_remove_handle(m_Transfers->multi, easy);
        curl_easy_cleanup(easy);
        std::erase(m_Transfers->live, easy);
    }
}

void HttpClient::Poll() {
    if (!m_Transfers->multi) return;
    if (m_Queue.empty() && m_Transfers->live.empty()) return;
    StartQueued();
    int running = 0;
    curl_multi_perform(m_Transfers->multi, &running);
    Harvest();
    // A slot freed this frame goes to the next waiting request at once.
    if (!m_Queue.empty() && InFlight() < m_Settings.maxInFlight) {
        StartQueued();
        // What finishes in this second pass is harvested by the next Poll.
        curl_multi_perform(m_Transfers->multi, &running);
    }
}

} // namespace engine
