#pragma once
// URLButton: a link button that opens its authored address in the browser.

#include <string>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace game {

class URLButton : public sb::Component {
 public:
  static constexpr const char* kTypeName = "URLButton";
  static void describe(sb::TypeBuilder<URLButton>& t);

  std::string url;  // empty as built; only http and https addresses are opened

  // Opens `url`; anything that is not an http(s) address is refused and logged by the engine.
  void Click();
};

}  // namespace game
