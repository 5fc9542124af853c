#include "platform/scene/prefab_read_ahead.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/scene/scene_loader.h"

namespace sb::scene {

namespace {

// A menu's handful of small prefabs parse in less time than it takes to start and wake workers
// on a busy machine; levels, with their many prefabs, are the case for workers.
constexpr size_t kReadAheadFrom = 12;

struct Found {
  std::string prefab;
  int depth;
};

// The prefab instances of the object `j` at nesting `depth` and of its children, in the order
// the scene parser meets them; none deeper than the parser goes.
void findPrefabs(JsonValue j, int depth, bool deferInactive, std::vector<Found>& out) {
  if (!j.isObject() || depth > SceneLimits::kDepth) return;
  if (const JsonValue prefab = j.find("prefab"); prefab.valid()) {
    if (prefab.isString() && safeRelativePath(prefab.asString()) &&
        !(deferInactive && placedInactive(j)))
      out.push_back(Found{std::string(prefab.asString()), depth});
    return;
  }
  if (const JsonValue children = j.find("children"); children.isArray())
    for (JsonValue c : children) findPrefabs(c, depth + 1, deferInactive, out);
}

}  // namespace

bool placedInactive(JsonValue instance) {
  const JsonValue active = instance.find("active");
  return active.isBool() && !active.asBool();
}

bool safeRelativePath(std::string_view p) {
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string_view::npos) return false;
  size_t from = 0;
  while (from <= p.size()) {
    const size_t slash = std::min(p.find('/', from), p.size());
    if (p.substr(from, slash - from) == "..") return false;
    from = slash + 1;
  }
  return true;
}

PrefabReadAhead::PrefabReadAhead(std::string assetsDir, unsigned workers, ParseFile parse)
    : assetsDir_(std::move(assetsDir)), workers_(workers), parse_(std::move(parse)) {}

PrefabReadAhead::~PrefabReadAhead() {
  for (std::thread& t : threads_) t.join();
}

void PrefabReadAhead::start(JsonValue doc, bool deferInactive) {
  if (workers_ == 0) return;
  const JsonValue objects = doc.find("objects");
  if (!objects.isArray()) return;
  std::vector<Found> prefabs;
  for (JsonValue o : objects) findPrefabs(o, 1, deferInactive, prefabs);
  if (prefabs.size() < kReadAheadFrom) return;
  for (Found& p : prefabs) {
    auto promise = std::make_shared<std::promise<void>>();
    ahead_.push_back(Ahead{std::move(p.prefab), p.depth, std::make_shared<PrefabParse>(),
                           promise->get_future().share(), std::move(promise)});
  }
  // Largest files first: a level takes ten times a train, and the load ends with the last file
  // parsed, so the big ones must not be left to the end.
  order_.resize(ahead_.size());
  std::vector<uintmax_t> sizes;
  for (size_t i = 0; i < ahead_.size(); ++i) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(assetsDir_ + "/" + ahead_[i].prefab, ec);
    sizes.push_back(ec ? 0 : size);
    order_[i] = i;
  }
  std::stable_sort(order_.begin(), order_.end(),
                   [&](size_t x, size_t y) { return sizes[x] > sizes[y]; });
  const size_t threads = std::min<size_t>(prefabs.size(), workers_);
  for (size_t w = 0; w < threads; ++w)
    threads_.emplace_back([this] {
      while (parseNext()) {
      }
    });
}

bool PrefabReadAhead::parseNext() {
  const size_t k = nextOrder_++;
  if (k >= order_.size()) return false;
  Ahead& a = ahead_[order_[k]];
  try {
    parse_(a.prefab, a.depth, *a.result);
  } catch (...) {
    a.result->failure = std::current_exception();
  }
  a.promise->set_value();
  return true;
}

std::shared_ptr<PrefabParse> PrefabReadAhead::take(const std::string& prefab, int depth) {
  if (nextTaken_ >= ahead_.size() || ahead_[nextTaken_].prefab != prefab ||
      ahead_[nextTaken_].depth != depth)
    return nullptr;
  Ahead& a = ahead_[nextTaken_++];
  while (a.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready && parseNext()) {
  }
  a.done.wait();
  if (a.result->failure) std::rethrow_exception(a.result->failure);
  return std::move(a.result);
}

}  // namespace sb::scene
