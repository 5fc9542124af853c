// The generated levels as a driver sees them: every speed sign reads the limit the warning names
// (in km/h), and no hill rises over the line to swallow the train.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

json readAsset(const std::string& path) {
  std::ifstream in(std::string(SB_SOURCE_DIR) + "/assets/" + path);
  return json::parse(in);
}

std::vector<std::string> levelNames() {
  std::vector<std::string> out;
  for (const char* mode : {"city", "forest"})
    for (int n = 1; n <= 10; ++n)
      out.push_back(mode + std::string(n < 10 ? "0" : "") + std::to_string(n));
  return out;
}

// Every object of `o`'s tree named `name`.
void collect(const json& o, const std::string& name, std::vector<const json*>& out) {
  if (o.value("name", "") == name) out.push_back(&o);
  if (o.contains("children"))
    for (const json& c : o["children"]) collect(c, name, out);
}

// One box of a StaticMeshes group.
struct Bar {
  float x, y, w, h;
};

// The black bars on a sign face, folded into the sign's StaticMeshes.
std::vector<Bar> blackBars(const json& sign) {
  std::vector<Bar> out;
  for (const json& c : sign.value("components", json::array())) {
    if (c.value("type", "") != "StaticMeshes") continue;
    for (size_t i = 0; i < c["meshes"].size(); ++i) {
      const json& col = c["colors"][i];
      if (c["meshes"][i] != "box" || col[0].get<float>() > 0.2f) continue;
      const json& p = c["positions"][i];
      const json& s = c["scales"][i];
      out.push_back({p[0].get<float>(), p[1].get<float>(), s[0].get<float>(), s[1].get<float>()});
    }
  }
  return out;
}

// Reads seven-segment digits drawn as bars. The sign is read from its +Z side, where the
// reader's right is the sign's -X; a bar the full height of a digit lights both of its segments.
std::string readDigits(std::vector<Bar> bars) {
  for (Bar& b : bars) b.x = -b.x;  // to the reader's left-to-right
  std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.x < b.x; });
  // Digits are runs of bars that overlap horizontally.
  std::vector<std::vector<Bar>> digits;
  float right = -1e9f;
  for (const Bar& b : bars) {
    if (digits.empty() || b.x - b.w / 2 > right + 0.02f) digits.emplace_back();
    digits.back().push_back(b);
    right = std::max(right, b.x + b.w / 2);
  }
  static const std::map<std::string, char> kGlyphs = {
      {"abcdef", '0'}, {"bc", '1'},     {"abdeg", '2'}, {"abcdg", '3'},   {"bcfg", '4'},
      {"acdfg", '5'},  {"acdefg", '6'}, {"abc", '7'},   {"abcdefg", '8'}, {"abcdfg", '9'}};
  std::string text;
  for (const auto& d : digits) {
    float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
    bool anyHorizontal = false;
    for (const Bar& b : d) {
      lo = std::min(lo, b.x - b.w / 2);
      hi = std::max(hi, b.x + b.w / 2);
      bottom = std::min(bottom, b.y - b.h / 2);
      top = std::max(top, b.y + b.h / 2);
      anyHorizontal |= b.w > b.h;
    }
    const float cx = (lo + hi) / 2, cy = (bottom + top) / 2, third = (top - bottom) / 3;
    std::string lit;
    auto light = [&lit](char s) {
      if (lit.find(s) == std::string::npos) lit += s;
    };
    for (const Bar& b : d) {
      if (b.w > b.h) {
        light(b.y > cy + third ? 'a' : b.y < cy - third ? 'd' : 'g');
        continue;
      }
      const bool isRight = !anyHorizontal || b.x > cx;  // a lone column is a one
      const bool fullHeight = b.h > 0.75f * (top - bottom);
      const bool upper = fullHeight || b.y > cy, lower = fullHeight || b.y < cy;
      if (upper) light(isRight ? 'b' : 'f');
      if (lower) light(isRight ? 'c' : 'e');
    }
    std::sort(lit.begin(), lit.end());
    auto g = kGlyphs.find(lit);
    text += g == kGlyphs.end() ? '?' : g->second;
  }
  return text;
}

// The number the driving scene's speed warning names, as in "LIMIT 36 km/h".
std::string warningLimit() {
  std::vector<const json*> found;
  const json scene = readAsset("scenes/GamePlay.json");
  for (const json& o : scene["objects"]) collect(o, "WarningText", found);
  if (found.empty()) return "";
  for (const json& c : (*found[0])["components"])
    if (c.value("type", "") == "Text") {
      std::smatch m;
      const std::string text = readAsset("text/en.json")["texts"][c.value("key", "")];
      if (std::regex_search(text, m, std::regex("LIMIT (\\d+) km/h"))) return m[1];
    }
  return "";
}

TEST(LevelContent, SpeedSignsReadTheLimitTheWarningNames) {
  const std::string limit = warningLimit();
  ASSERT_FALSE(limit.empty());
  for (const std::string& name : levelNames()) {
    std::vector<const json*> signs;
    const json level = readAsset("levels/" + name + ".json");
    collect(level, "SpeedSign", signs);
    ASSERT_FALSE(signs.empty()) << name;
    for (const json* sign : signs) EXPECT_EQ(readDigits(blackBars(*sign)), limit) << name;
  }
}

struct Ellipsoid {
  float x, y, z, rx, ry, rz, yawDeg;
  // Whether point p lies inside.
  bool contains(float px, float py, float pz) const {
    const float a = yawDeg * 3.14159265f / 180.0f;
    const float dx = px - x, dz = pz - z;
    // Into the hill's own axes (yaw turns +Z towards +X).
    const float lx = dx * std::cos(a) - dz * std::sin(a);
    const float lz = dx * std::sin(a) + dz * std::cos(a);
    const float ly = py - y;
    return (lx * lx) / (rx * rx) + (ly * ly) / (ry * ry) + (lz * lz) / (rz * rz) < 1.0f;
  }
};

// The large spheres (hills) of a level's scenery groups.
void hills(const json& o, std::vector<Ellipsoid>& out) {
  for (const json& c : o.value("components", json::array())) {
    if (c.value("type", "") != "StaticMeshes") continue;
    for (size_t i = 0; i < c["meshes"].size(); ++i) {
      const json& s = c["scales"][i];
      if (c["meshes"][i] != "sphere" || s[0].get<float>() < 20.0f) continue;
      const json& p = c["positions"][i];
      const float yaw = c.contains("rotations") ? c["rotations"][i][1].get<float>() : 0.0f;
      out.push_back({p[0], p[1], p[2], s[0].get<float>() / 2, s[1].get<float>() / 2,
                     s[2].get<float>() / 2, yaw});
    }
  }
  if (o.contains("children"))
    for (const json& c : o["children"]) hills(c, out);
}

// Where a hill first covers the line of `level` (its train's roof, 4.5 m above the rails, sampled
// every 2 m), or "" when none does.
std::string hillOverTheLine(const json& level) {
  std::vector<const json*> lines;
  collect(level, "Line", lines);
  if (lines.size() != 1) return "no single Line";
  const json& points = (*lines[0])["components"][0]["points"];
  std::vector<Ellipsoid> found;
  hills(level, found);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const float ax = points[i][0], ay = points[i][1], az = points[i][2];
    const float bx = points[i + 1][0], by = points[i + 1][1], bz = points[i + 1][2];
    const int steps = std::max(1, static_cast<int>(std::hypot(bx - ax, bz - az) / 2.0f));
    for (int k = 0; k <= steps; ++k) {
      const float t = static_cast<float>(k) / steps;
      const float x = ax + (bx - ax) * t, y = ay + (by - ay) * t + 4.5f, z = az + (bz - az) * t;
      for (const Ellipsoid& h : found)
        if (h.contains(x, y, z))
          return "a hill at (" + std::to_string(h.x) + ", " + std::to_string(h.z) +
                 ") covers the line at (" + std::to_string(x) + ", " + std::to_string(z) + ")";
    }
  }
  return "";
}

TEST(LevelContent, NoHillRisesOverTheLine) {
  for (const std::string& name : levelNames())
    EXPECT_EQ(hillOverTheLine(readAsset("levels/" + name + ".json")), "") << name;
}

}  // namespace
