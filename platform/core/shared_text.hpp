#pragma once
// A text field whose value is shared: every field holding the same text points at one copy,
// kept for the whole run. Texts come from scene files and code, so there are only so many;
// the many shots of a level then carry a pointer each instead of a string.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SharedText {
  public:
    SharedText() : text_(&shared("")) {}
    SharedText(std::string_view text) : text_(&shared(text)) {}
    SharedText(const char* text) : text_(&shared(text)) {}
    SharedText(const std::string& text) : text_(&shared(text)) {}
    SharedText& operator=(std::string_view text) {
        text_ = &shared(text);
        return *this;
    }
    SharedText& operator=(const char* text) { return *this = std::string_view(text); }
    SharedText& operator=(const std::string& text) { return *this = std::string_view(text); }

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    friend bool operator==(const SharedText& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const SharedText& a, const SharedText& b) { return a.text_ == b.text_; }

  private:
    static const std::string& shared(std::string_view text);
    const std::string* text_;
};

// A list of names shared the same way (an animator's parameters): every field holding the
// same list points at one copy, kept for the whole run.
class SharedNames {
  public:
    SharedNames() : names_(&shared({})) {}
    explicit SharedNames(std::vector<std::string> names) : names_(&shared(std::move(names))) {}

    const std::vector<std::string>& list() const { return *names_; }

  private:
    static const std::vector<std::string>& shared(std::vector<std::string> names);
    const std::vector<std::string>* names_;
};

}  // namespace platform
