#pragma once
// What the crash test's scenarios write each frame, shared by the test and its game binary.

#include <string>

namespace sb::crash {

// Frame g of a run writes Counter = g, Text = textFor(g) and Slot<g % kSlots> = g, all in the
// one transaction of that frame's commit.
inline constexpr const char* kCounterKey = "CrashCounter";
inline constexpr const char* kTextKey = "CrashText";
inline constexpr int kSlots = 16;
// Written by a scenario: the game binary's disk turns "full", "read-only" or "fine" after the
// commit of that frame.
inline constexpr const char* kDiskKey = "CrashDisk";

// Written 1 by a scenario: after that frame's commit the game binary says "holding" and stops
// there (the main thread waits for ever), to be killed at a known moment.
inline constexpr const char* kHoldKey = "CrashHold";

inline std::string slotKey(int slot) {
  return "CrashSlot" + std::to_string(slot);
}

// A string long enough that a few hundred frames fill the write-ahead log past a checkpoint.
inline std::string textFor(int g) {
  std::string text = "frame " + std::to_string(g) + " ";
  while (text.size() < 240) text += static_cast<char>('a' + (g + text.size()) % 26);
  return text;
}

}  // namespace sb::crash
