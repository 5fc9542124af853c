#pragma once
// The scenario words that need the engine's UI and audio modules: press, hold, release, slide,
// key, and the conditions pressable and playing. They act through the UI's pointer path, so a
// covered, hidden or disabled button fails the command as it fails a player. The UI handles the
// events at once, between frames, as a window's events arrive between frames.

namespace sb {

class ScenarioRunner;

void addEngineWords(ScenarioRunner& runner);

}  // namespace sb
