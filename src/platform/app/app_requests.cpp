#include "platform/app/app_requests.h"

#include <cctype>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace sb {

bool AppRequests::openUrl(const std::string& url) {
  // Only web addresses leave the game: a scheme like file: or javascript: could open anything.
  auto startsWith = [&](const char* prefix) {
    const std::string p(prefix);
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  const bool web = startsWith("http://") || startsWith("https://");
  // Only printable ASCII goes out: no space, control character (a vertical tab, ESC, NUL) or
  // byte beyond ASCII reaches the opener, and no quote or angle bracket a shell or page could
  // take for the end of the address.
  bool clean = true;
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    clean = clean && c > 0x20 && c < 0x7f && c != '"' && c != '\'' && c != '<' && c != '>';
  }
  if (!web || !clean) {
    log_.write("link refused (only http and https addresses open)");
    return false;
  }
  lastUrl_ = url;
  if (urlOpener_) urlOpener_(url);
  return true;
}

void AppRequests::vibrate(int ms) {
  if (ms <= 0) return;
  lastBuzzMs_ = ms;
  ++buzzes_;
  if (vibrator_) vibrator_(ms);
}

bool quitRequested(const World& world) {
  const AppRequests* requests = world.module<AppRequests>();
  return requests && requests->quitRequested();
}

}  // namespace sb
