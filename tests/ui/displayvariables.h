// The environment variables by which the toolkit picks its window platform
// and finds its display, set for a test and put back afterwards.
#ifndef KV_TESTS_UI_DISPLAYVARIABLES_H
#define KV_TESTS_UI_DISPLAYVARIABLES_H

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

/// While the object lives, the display variables are those given and no
/// others; the program's own are back when it goes.
class DisplayVariables {
public:
  explicit DisplayVariables(const std::map<std::string, std::string>& values)
  {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
    for (const auto& [name, value] : values)
      setenv(name.c_str(), value.c_str(), 1);
  }
  ~DisplayVariables()
  {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  DisplayVariables(const DisplayVariables&) = delete;
  DisplayVariables& operator=(const DisplayVariables&) = delete;

private:
  static constexpr const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY",          "WAYLAND_DISPLAY",
                                          "WAYLAND_SOCKET",  "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"};
  std::map<std::string, std::optional<std::string>> saved_;
};

#endif
