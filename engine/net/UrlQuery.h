// Builds the query part of an address: names and values in the order given, values percent-escaped.
#pragma once
#include <string>
#include <string_view>

namespace engine {

/// Every byte of a value outside the unreserved set (letters, digits, "-", ".", "_", "~") becomes
/// "%XX", so a value can never add a parameter or end the address. Names are the caller's constants
/// and are written as given.
class UrlQuery {
public:
    /// "%XX" for every byte outside the unreserved set; UTF-8 text is escaped byte by byte.
    static std::string Escape(std::string_view value);
    static void AppendEscaped(std::string& out, std::string_view value);

    /// Adds "name=value" with the value escaped.
    UrlQuery& Add(std::string_view name, std::string_view value);
    /// Adds "name=value" as written: for fixed values the caller knows need no escaping.
    UrlQuery& AddRaw(std::string_view name, std::string_view value);

    const std::string& Text() const { return m_Text; }
    void Clear() { m_Text.clear(); }

private:
    void Separator();
    std::string m_Text;
};

} // namespace engine
