#pragma once

#include <string_view>

namespace website {

// The product website: the one setting that the link labels, their captions, the main
// window's invitation and the splash lettering all take the address from.
inline constexpr char kUrl[] = "https://www.tintavo.com";

// The web address as the captions show it: the host, without the scheme.
constexpr std::string_view Host() {
    constexpr std::string_view url = kUrl;
    constexpr std::size_t start = url.find("://") + 3;
    return url.substr(start, url.find('/', start) - start);
}

static_assert(Host() == "www.tintavo.com");

} // namespace website
