#pragma once
// AdsOnOff: the remote ad switch. When it wakes it fetches the remote configuration (unless the
// test override is set) and, on every completion, sets the process-wide adsOnOffBool from the
// configuration's boolean under the authored key, false when there is none. Every ad show asks
// that flag first. The component lives with its scene; only the flag survives.
//
// Main thread only: completions arrive from ServicesModule's pump.

#include <string>

#include "platform/core/component.h"
#include "platform/services/remote_config.h"

namespace sb {
template <class T>
class TypeBuilder;
}  // namespace sb

namespace game {

class AdsOnOff : public sb::Component {
 public:
  static constexpr const char* kTypeName = "AdsOnOff";
  static void describe(sb::TypeBuilder<AdsOnOff>& t);

  // True: ads may be shown. False from process start until a fetch completes with the key true
  // (or a component with the test override wakes).
  static bool adsOnOffBool;
  // Name of the boolean key in the fetched configuration (authored).
  std::string adsOnOffString;
  // Test override: no fetch, ads on at once.
  bool adsOnOffTestBool = false;

  // Fetch-completed handler: the flag becomes the configuration's boolean under adsOnOffString,
  // false when absent. The response itself is not looked at.
  void SetAds(const sb::FetchResponse& response);

  void awake() override;
  void onDestroy() override;

 private:
  bool getAdsOnOffBool() const { return adsOnOffBool; }
  void setAdsOnOffBool(bool on) { adsOnOffBool = on; }

  sb::RemoteConfig* subscribedTo_ = nullptr;  // owned by ServicesModule
  sb::RemoteConfig::HandlerId handler_ = 0;
};

}  // namespace game
