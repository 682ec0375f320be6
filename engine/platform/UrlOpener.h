#pragma once
// Opens web links with the desktop's handler. The URL reaches the handler as one argument of its own,
// never through a shell, so nothing inside it can change what is run.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class UrlOpener {
  public:
    /// Opens an http, https or mailto URL. False, with a log line, for any other URL (other schemes,
    /// white space or control characters) or when the handler cannot be started. Does not wait for it.
    static bool Open(std::string_view url);
    /// The check Open applies before launching anything.
    static bool IsAllowed(std::string_view url);

    /// Starts the handler for an allowed URL; true when it started. Tests and headless runs replace it;
    /// an empty function restores the default (xdg-open).
    using Launcher = std::function<bool(const std::string& url)>;
    static void SetLauncher(Launcher launcher);
};

}  // namespace engine
