#pragma once
// The stored keys: every key the game keeps in the store, named once. A misspelt bare string would
// silently read 0 or ""; a misspelt constant does not compile. Keys are case-sensitive, and each
// holds one type only (GameOver a string, every other key an integer).

#include <cstdint>
#include <string>

namespace game::stored {

// Audio switches: 1 = off, 2 = on, 0 (never set) = leave every source as its scene built it.
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kMusic = "Music";

// The current mode, 0 or 1 each (both 0 on the mode selection).
inline constexpr const char* kCityMode = "CityMode";
inline constexpr const char* kForestMode = "ForestMode";

// The level chosen last in each mode, 1 to 10; never reset, also while the other mode is played.
inline constexpr const char* kCityLevel = "CityLevel";
inline constexpr const char* kForestLevel = "ForestLevel";

// How many levels of each mode are open, 1 to 11 (11 after level 10 is completed).
inline constexpr const char* kUnlockedCityLevel = "UnlockedCityLevel";
inline constexpr const char* kUnlockedForestLevel = "UnlockedForestLevel";

// The player's money.
inline constexpr const char* kTotalEarning = "TotalEarning";

// The index of the train the player drives, 0 to 3.
inline constexpr const char* kTrain = "Train";

// The ownership key of train index `index`, 1 when owned. These number the trains from 1:
// "Train1" for index 0 up to "Train4" for index 3.
inline std::string trainOwnedKey(int32_t index) {
  return kTrain + std::to_string(index + 1);
}

// 1 once the cut-scene has been watched to its end.
inline constexpr const char* kSkip = "Skip";

// The outcome of the level played last, kLevelComplete or kLevelFailed (a string).
inline constexpr const char* kGameOver = "GameOver";
inline constexpr const char* kLevelComplete = "LevelComplete";
inline constexpr const char* kLevelFailed = "LevelFailed";

// The completed level whose reward is not paid yet: from the gentle stop until the result screen
// (or, when the run ended before it, the next start) pays it; 0 when none is due. A city level
// is its number, a forest level 100 + its number. Written in the same frame as the outcome and
// as the payment, so each reaches the disk in one commit with it.
inline constexpr const char* kRewardDue = "RewardDue";
inline constexpr int32_t kForestRewardDue = 100;

// The analytics component's own level counter.
inline constexpr const char* kAnalyticsLevel = "level";

// Why the level played last failed (a string, one of the names in state/level_outcome.h); ""
// after a completed level. Written with every outcome, read by the result screen.
inline constexpr const char* kFailCause = "FailCause";

// The figures of the level played last, written when it is completed: the speed at the stop
// point in whole km/h, the time spent over speed limits in tenths of a second, the crossings met
// and those of them waited out, and the stars they earn (1 to 3).
inline constexpr const char* kLastStopKmh = "LastStopKmh";
inline constexpr const char* kLastOverLimitTenths = "LastOverLimitTenths";
inline constexpr const char* kLastCrossings = "LastCrossings";
inline constexpr const char* kLastCrossingsWaited = "LastCrossingsWaited";
inline constexpr const char* kLastStars = "LastStars";

// The best stars earned on a level (0 while it was never completed): "BestStarsCity1" to
// "BestStarsCity10", "BestStarsForest1" to "BestStarsForest10".
inline std::string bestStarsKey(bool city, int32_t level) {
  return std::string(city ? "BestStarsCity" : "BestStarsForest") + std::to_string(level);
}

// Which driving hints have been shown (and so are never shown again): one bit per hazard, as
// state/level_outcome.h numbers them.
inline constexpr const char* kHintsSeen = "HintsSeen";

// The language the player chose in the settings (a string: a code of assets/text/languages.json,
// "pt-BR"); "" until chosen, and the system's languages decide.
inline constexpr const char* kLanguage = "Language";

// The ghost of the best run on each level: 1 = off, 2 = on, 0 (never switched) = on.
inline constexpr const char* kGhost = "Ghost";

// The settings' LEFT-HANDED row: the driving controls mirrored (the speed lever on the right, the
// brake and the horn on the left). 1 = off, 2 = on, 0 (never switched) = off.
inline constexpr const char* kLeftHanded = "LeftHanded";

// The settings' VIBRATION row: a phone's buzz at a junction's hold and a mishap. 1 = off, 2 = on,
// 0 (never switched) = on; off where the browser has no vibration.
inline constexpr const char* kVibration = "Vibration";

// The renderer's quality tier: 1 Low, 2 Medium, 3 High; 0 (none yet) while the first frames'
// times choose it. kGraphicsPicked is 1 once the player picked it in the settings' GRAPHICS row
// (then the frames' times no longer change it).
inline constexpr const char* kGraphics = "Graphics";
inline constexpr const char* kGraphicsPicked = "GraphicsPicked";

}  // namespace game::stored
