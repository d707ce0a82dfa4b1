/*
 * Joins name=value pairs with "&" into one string, escaping the values unless AddRaw is used. No
 * leading "?" is written, so the caller has to supply it.
 */
#include "engine/net/UrlQuery.h"

namespace engine {

void UrlQuery::AppendEscaped(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : value) {
        // Unsigned, so that the shift below gives an index from 0 to 15: "é" in UTF-8 is C3 A9 and
        // comes out as "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
}

std::string UrlQuery::Escape(std::string_view value) {
    std::string out;
    AppendEscaped(out, value);
    return out;
}

void UrlQuery::Separator() {
    // Empty text means no pair yet, so the first one gets no "&".
    if (!m_Text.empty()) m_Text.push_back('&');
}

UrlQuery& UrlQuery::Add(std::string_view name, std::string_view value) {
    Separator();
    m_Text.append(name);
    m_Text.push_back('=');
    AppendEscaped(m_Text, value);
    return *this;
}

UrlQuery& UrlQuery::AddRaw(std::string_view name, std::string_view value) {
    Separator();
    m_Text.append(name);
    m_Text.push_back('=');
    m_Text.append(value);
    return *this;
}

} // namespace engine
