#pragma once

#include <cstddef>
#include <string_view>

namespace website {

// The product website: the one setting that the link labels, their captions, the main
// window's invitation and the splash lettering all take the address from.
inline constexpr char kUrl[] = "https://www.tintavo.com";

// The web address as the captions show it: the host, without the scheme.
inline std::string_view Host() {
    const std::string_view url = kUrl;
    const std::size_t start = url.find("://") + 3;
    return url.substr(start, url.find('/', start) - start);
}

} // namespace website
