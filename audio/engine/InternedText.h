#pragma once

#include <set>
#include <string>
#include <string_view>

namespace selvane::engine {

// Texts handed out to callers as `const char *`. Each distinct text is stored
// once and never freed, so a pointer stays valid for the store's life even
// after the device or input it named has changed. Names are few, so the
// store stays small.
class InternedText {
public:
    const char *intern(std::string_view text)
    {
        return texts_.emplace(text).first->c_str();
    }

private:
    std::set<std::string, std::less<>> texts_;
};

} // namespace selvane::engine
