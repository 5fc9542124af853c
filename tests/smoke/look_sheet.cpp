// The contact sheet of the game's look: the main menu and every level, at every quality tier and
// at the two landscape sizes a phone shows (1280x720 and 640x360 window px), each drawn in a real
// window, a few seconds into the drive, and tiled into one PNG. Beside it, a text names the grid's
// rows and columns. With --readme it also writes the small picture the README opens with.
//
//   look_sheet OUT.png [--rows MainMenu,City1,...] [--tiers 1,2,3] [--sizes 1280x720,640x360]
//              [--cell 480x270] [--readme PATH] [--set KEY=N,...]
//
// --set stores settings before every shot (say LeftHanded=1 for the mirrored controls).
//
// Sections: the grid's rows and columns · one shot · scaling and tiling · the command line

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "gameplay/game_manager.h"
#include "platform/app/app.h"
#include "platform/core/regular_file.h"
#include "platform/core/world.h"
#include "platform/render/png_writer.h"
#include "platform/ui/slider.h"

#include "window_shot.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The grid's rows and columns
// ---------------------------------------------------------------------------------------------

// A row of the sheet: a scene and the stored keys that choose what it shows.
struct Row {
  std::string name;
  std::string scene;
  std::map<std::string, int> keys;
};

std::vector<Row> everyRow() {
  std::vector<Row> rows = {{"MainMenu", "MainMenu", {}}};
  for (const std::string mode : {"City", "Forest"}) {
    const std::string other = mode == "City" ? "Forest" : "City";
    for (int level = 1; level <= 10; ++level)
      rows.push_back({mode + std::to_string(level),
                      "GamePlay",
                      {{mode + "Mode", 1},
                       {other + "Mode", 0},
                       {mode + "Level", level},
                       {"Train", level % 4}}});
  }
  return rows;
}

// The renderer's quality tiers, as the settings store them (1 Low, 2 Medium, 3 High).
const char* tierName(int tier) {
  switch (tier) {
    case 1:
      return "Low";
    case 2:
      return "Medium";
    case 3:
      return "High";
  }
  return "?";
}

struct Column {
  int tier;
  glm::ivec2 size;
};

std::string sizeName(glm::ivec2 size) {
  return std::to_string(size.x) + "x" + std::to_string(size.y);
}

// ---------------------------------------------------------------------------------------------
// One shot
// ---------------------------------------------------------------------------------------------

// Loads `row` at `tier` and photographs it as `png`: a level after a few seconds of driving at
// 72 km/h (the train on the line, the chase view behind it), a menu after two seconds.
bool shoot(sb::App& app, const Row& row, int tier, const std::map<std::string, int>& settings,
           const std::string& png, std::string& error) {
  sb::Store& store = app.world().store();
  store.setInt("Graphics", tier);
  store.setInt("GraphicsPicked", 1);  // the automatic choice leaves the tier alone
  for (const auto& [key, value] : row.keys) store.setInt(key, value);
  for (const auto& [key, value] : settings) store.setInt(key, value);
  if (!app.world().loadSceneNow(row.scene, &error)) return false;
  smoke::frames(app, 60);
  if (auto* gm = app.world().findObjectOfType<game::GameManager>()) {
    gm->trainSlider->setValue(20.0f);
    smoke::frames(app, 60 * 4);
  } else {
    smoke::frames(app, 60);
  }
  return app.screenshot(png, error);
}

// ---------------------------------------------------------------------------------------------
// Scaling and tiling
// ---------------------------------------------------------------------------------------------

// `from` scaled to `size` by averaging the source pixels under each target pixel (a box filter,
// so that thin lines shrink to faint lines instead of dropping out).
smoke::Picture scaled(const smoke::Picture& from, glm::ivec2 size) {
  smoke::Picture to;
  to.width = size.x;
  to.height = size.y;
  to.rgb.assign(static_cast<size_t>(size.x) * size.y * 3, 0);
  for (int y = 0; y < size.y; ++y) {
    const int y0 = y * from.height / size.y, y1 = std::max(y0 + 1, (y + 1) * from.height / size.y);
    for (int x = 0; x < size.x; ++x) {
      const int x0 = x * from.width / size.x, x1 = std::max(x0 + 1, (x + 1) * from.width / size.x);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c)
            sum[c] += from.rgb[(static_cast<size_t>(sy) * from.width + sx) * 3 + c];
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        to.rgb[(static_cast<size_t>(y) * size.x + x) * 3 + c] =
            static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return to;
}

// A sheet of `rows` x `columns` cells of `cell` px with a 2 px dark gutter around each cell.
struct Sheet {
  glm::ivec2 cell;
  int columns, rows;
  static constexpr int kGutter = 2;
  smoke::Picture picture;

  Sheet(glm::ivec2 cellSize, int columnCount, int rowCount)
      : cell(cellSize), columns(columnCount), rows(rowCount) {
    picture.width = columns * (cell.x + kGutter) + kGutter;
    picture.height = rows * (cell.y + kGutter) + kGutter;
    picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 24);
  }

  void place(const smoke::Picture& shot, int column, int row) {
    const smoke::Picture small = scaled(shot, cell);
    const int left = kGutter + column * (cell.x + kGutter),
              top = kGutter + row * (cell.y + kGutter);
    for (int y = 0; y < cell.y; ++y)
      std::copy_n(&small.rgb[static_cast<size_t>(y) * cell.x * 3], cell.x * 3,
                  &picture.rgb[(static_cast<size_t>(top + y) * picture.width + left) * 3]);
  }
};

// ---------------------------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------------------------

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

bool parseSize(const std::string& text, glm::ivec2& size) {
  return std::sscanf(text.c_str(), "%dx%d", &size.x, &size.y) == 2 && size.x > 0 && size.y > 0 &&
         size.x <= 4096 && size.y <= 4096;
}

struct Request {
  std::filesystem::path out;
  std::vector<Row> rows = everyRow();
  std::vector<int> tiers = {1, 2, 3};
  std::vector<glm::ivec2> sizes = {{1280, 720}, {640, 360}};
  glm::ivec2 cell = {480, 270};
  std::filesystem::path readme;         // empty: no README picture
  std::map<std::string, int> settings;  // stored before every shot (--set)
};

// One KEY=N of --set.
bool parseSetting(const std::string& text, std::map<std::string, int>& settings) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, failed] = std::from_chars(text.data() + eq + 1, end, value);
  if (failed != std::errc() || at != end) return false;
  settings[text.substr(0, eq)] = value;
  return true;
}

bool parse(int argc, char** argv, Request& r, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      r.out = arg;
      continue;
    }
    if (i + 1 >= argc) return error = arg + " needs a value", false;
    const std::string value = argv[++i];
    if (arg == "--rows") {
      std::vector<Row> picked;
      for (const std::string& name : split(value)) {
        const std::vector<Row> all = everyRow();
        auto it =
            std::find_if(all.begin(), all.end(), [&](const Row& row) { return row.name == name; });
        if (it == all.end()) return error = "no row called " + name, false;
        picked.push_back(*it);
      }
      r.rows = picked;
    } else if (arg == "--tiers") {
      r.tiers.clear();
      for (const std::string& t : split(value)) {
        if (t != "1" && t != "2" && t != "3") return error = "a tier is 1, 2 or 3, not " + t, false;
        r.tiers.push_back(std::stoi(t));
      }
    } else if (arg == "--sizes") {
      r.sizes.clear();
      for (const std::string& s : split(value))
        if (glm::ivec2 size; parseSize(s, size))
          r.sizes.push_back(size);
        else
          return error = "a size is WxH, not " + s, false;
    } else if (arg == "--cell") {
      if (!parseSize(value, r.cell)) return error = "a cell is WxH, not " + value, false;
    } else if (arg == "--readme") {
      r.readme = value;
    } else if (arg == "--set") {
      for (const std::string& kv : split(value))
        if (!parseSetting(kv, r.settings)) return error = "a setting is KEY=N, not " + kv, false;
    } else {
      return error = "unknown option " + arg, false;
    }
  }
  if (r.out.empty() || r.out.extension() != ".png") return error = "name the sheet: OUT.png", false;
  if (r.rows.empty() || r.tiers.empty() || r.sizes.empty()) return error = "an empty grid", false;
  return true;
}

bool writeLabels(const Request& r, const std::vector<Column>& columns, std::string& error) {
  std::filesystem::path path = r.out;
  path.replace_extension(".txt");
  std::ostringstream text;
  text << "Contact sheet " << r.out.filename().string() << ": " << r.rows.size() << " rows x "
       << columns.size() << " columns, each cell " << sizeName(r.cell) << " px.\nColumns:";
  for (size_t c = 0; c < columns.size(); ++c)
    text << " " << c + 1 << "=" << tierName(columns[c].tier) << "@" << sizeName(columns[c].size);
  text << "\nRows:";
  for (size_t i = 0; i < r.rows.size(); ++i) text << " " << i + 1 << "=" << r.rows[i].name;
  text << "\n";
  return sb::replaceOwnFile(path.string(), text.str(), error);
}

int run(const Request& r) {
  std::string error;
  const std::filesystem::path work = r.out.parent_path() / (r.out.stem().string() + "-shots");
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  sb::Options options;
  options.saveDir = (work / "save").string();
  sb::App app(options, game::hooks());
  if (!app.start(error) || !smoke::drawOnlyPictures(app, error))
    return std::fprintf(stderr, "look_sheet: %s\n", error.c_str()), 1;

  std::vector<Column> columns;
  for (glm::ivec2 size : r.sizes)
    for (int tier : r.tiers) columns.push_back({tier, size});
  Sheet sheet(r.cell, static_cast<int>(columns.size()), static_cast<int>(r.rows.size()));
  for (size_t c = 0; c < columns.size(); ++c) {
    if (!smoke::sizeWindow(app, columns[c].size, error))
      return std::fprintf(stderr, "look_sheet: %s\n", error.c_str()), 1;
    for (size_t row = 0; row < r.rows.size(); ++row) {
      const std::string png = (work / (r.rows[row].name + "-" + tierName(columns[c].tier) + "-" +
                                       sizeName(columns[c].size) + ".png"))
                                  .string();
      smoke::Picture shot;
      if (!shoot(app, r.rows[row], columns[c].tier, r.settings, png, error) ||
          !smoke::readPicture(png, shot))
        return std::fprintf(stderr, "look_sheet: %s: %s\n", png.c_str(), error.c_str()), 1;
      sheet.place(shot, static_cast<int>(c), static_cast<int>(row));
      std::printf("%s\n", png.c_str());
      std::fflush(stdout);
      // The README's picture: the second city level's chase view (the market square beside the
      // line, no first-level hint over it) at the best tier asked for, from the 1280x720 window,
      // halved.
      if (!r.readme.empty() && columns[c].size == glm::ivec2(1280, 720) &&
          columns[c].tier == r.tiers.back() && r.rows[row].name == "City2") {
        const smoke::Picture small = scaled(shot, {640, 360});
        if (!sb::writePng(r.readme.string(), small.width, small.height, small.rgb, error))
          return std::fprintf(stderr, "look_sheet: %s\n", error.c_str()), 1;
      }
    }
  }
  if (!sb::writePng(r.out.string(), sheet.picture.width, sheet.picture.height, sheet.picture.rgb,
                    error) ||
      !writeLabels(r, columns, error))
    return std::fprintf(stderr, "look_sheet: %s\n", error.c_str()), 1;
  std::printf("wrote %s (%dx%d)\n", r.out.c_str(), sheet.picture.width, sheet.picture.height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  std::string error;
  if (!parse(argc, argv, request, error)) {
    std::fprintf(stderr,
                 "look_sheet: %s\nusage: look_sheet OUT.png [--rows MainMenu,City1,...] "
                 "[--tiers 1,2,3] [--sizes 1280x720,640x360] [--cell 480x270] [--readme PATH] "
                 "[--set KEY=N,...]\n",
                 error.c_str());
    return 2;
  }
  return run(request);
}
