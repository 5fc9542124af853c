/*
 * Turns JSON text into one flat vector of nodes in document order, with the bytes of keys and
 * strings in one shared buffer. JsonTree::parse hands the text to nlohmann's event parser, whose
 * calls make the builder append one node per value. Each node records in `end` the index just past
 * its last descendant, so a reader can step over a whole subtree in one jump. JsonValue is a tree
 * pointer and an index into those nodes, and its lookups and iteration follow these `end` links.
 */
#include "platform/core/json_tree.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace sb {

using json = nlohmann::json;

// Receives nlohmann's parse events and appends nodes. Containers open on a stack; a value's
// key is the one read just before it.
class JsonTreeBuilder {
 public:
  explicit JsonTreeBuilder(JsonTree& tree) : tree_(tree) {}

  bool null() { return add(JsonValue::Type::Null); }
  bool boolean(bool b) {
    add(JsonValue::Type::Bool);
    tree_.nodes_.back().flag = b;
    return true;
  }
  bool number_integer(json::number_integer_t i) {
    add(JsonValue::Type::Int);
    tree_.nodes_.back().i = i;
    return true;
  }
  bool number_unsigned(json::number_unsigned_t u) {
    add(JsonValue::Type::Unsigned);
    tree_.nodes_.back().u = u;
    return true;
  }
  bool number_float(json::number_float_t f, const std::string&) {
    add(JsonValue::Type::Float);
    tree_.nodes_.back().f = f;
    return true;
  }
  bool string(std::string& s) {
    add(JsonValue::Type::String);
    JsonTree::Node& n = tree_.nodes_.back();
    // store() grows only strings_, so the reference into nodes_ stays valid. An offset is kept
    // rather than a pointer because strings_ may move as it grows.
    n.s.offset = store(s);
    n.s.length = static_cast<uint32_t>(s.size());
    return true;
  }
  bool binary(json::binary_t&) { return false; }  // not produced by the JSON reader
  bool start_object(std::size_t) { return open(JsonValue::Type::Object); }
  bool start_array(std::size_t) { return open(JsonValue::Type::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // The key waits here until the next add() copies it into its node. A nested container takes its
  // own key in add() before the keys inside it overwrite these fields.
  bool key(std::string& k) {
    keyOffset_ = store(k);
    keyLength_ = static_cast<uint32_t>(k.size());
    return true;
  }
  bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) {
    tree_.error_ = e.what();
    // 406 is nlohmann's id for a number out of range, such as 1e999. For that error the byte
    // position is left at 0.
    tree_.errorIsOverflow_ = e.id == 406;
    tree_.errorByte_ = tree_.errorIsOverflow_ ? 0 : byte;
    return false;
  }

 private:
  uint32_t store(const std::string& s) {
    const auto at = static_cast<uint32_t>(tree_.strings_.size());
    tree_.strings_ += s;
    return at;
  }

  bool add(JsonValue::Type type) {
    auto& nodes = tree_.nodes_;
    if (!open_.empty()) {
      JsonTree::Node& parent = nodes[open_.back()];
      ++parent.count;
    }
    // This may move all nodes, so the parent is counted before it and looked up again by index
    // after it.
    nodes.emplace_back();
    JsonTree::Node& n = nodes.back();
    n.type = type;
    // A node without children ends right after itself: node 3 gets end 4. For a container this is
    // provisional until close().
    n.end = static_cast<uint32_t>(nodes.size());
    if (!open_.empty() && nodes[open_.back()].type == JsonValue::Type::Object) {
      n.keyOffset = keyOffset_;
      n.keyLength = keyLength_;
    }
    return true;
  }
  bool open(JsonValue::Type type) {
    // add() must run before the push, so that the container is counted in its parent and takes its
    // key from there, not from itself.
    add(type);
    tree_.nodes_.back().count = 0;
    open_.push_back(static_cast<uint32_t>(tree_.nodes_.size() - 1));
    return true;
  }
  bool close() {
    // In {"a":[1,2],"b":3} the object is node 0, the array 1, its elements 2 and 3, and b is 4.
    // The array closes with end 4 and the object with end 5.
    tree_.nodes_[open_.back()].end = static_cast<uint32_t>(tree_.nodes_.size());
    open_.pop_back();
    return true;
  }

  JsonTree& tree_;
  std::vector<uint32_t> open_;
  uint32_t keyOffset_ = 0;
  uint32_t keyLength_ = 0;
};

// Replaces the previous contents, so JsonValues from an earlier parse no longer refer to what they
// did. After a failure the tree is empty and only the error fields are filled.
bool JsonTree::parse(std::string_view text) {
  nodes_.clear();
  strings_.clear();
  error_.clear();
  errorByte_ = 0;
  errorIsOverflow_ = false;
  // A level file has about one node per 6 bytes of text and a fifth of its bytes in strings.
  nodes_.reserve(text.size() / 6 + 16);
  strings_.reserve(text.size() / 5 + 16);
  JsonTreeBuilder builder(*this);
  if (json::sax_parse(text.begin(), text.end(), &builder)) return true;
  // A parse that stops midway leaves containers whose `end` was never completed, so the partial
  // tree is dropped.
  nodes_.clear();
  strings_.clear();
  return false;
}

JsonValue::Type JsonValue::type() const {
  return tree_ ? tree_->nodes_[index_].type : Type::Null;
}

const char* JsonValue::typeName() const {
  switch (type()) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return "bool";
    case Type::Int:
    case Type::Unsigned:
      return "integer";
    case Type::Float:
      return "number";
    case Type::String:
      return "string";
    case Type::Array:
      return "array";
    case Type::Object:
      return "object";
  }
  return "value";
}

bool JsonValue::asBool() const {
  return isBool() && tree_->nodes_[index_].flag;
}

double JsonValue::asDouble() const {
  if (!tree_) return 0.0;
  const JsonTree::Node& n = tree_->nodes_[index_];
  switch (n.type) {
    case Type::Int:
      return static_cast<double>(n.i);
    case Type::Unsigned:
      return static_cast<double>(n.u);
    case Type::Float:
      return n.f;
    default:
      return 0.0;
  }
}

int64_t JsonValue::asInt() const {
  if (!tree_) return 0;
  const JsonTree::Node& n = tree_->nodes_[index_];
  constexpr auto kMax = std::numeric_limits<int64_t>::max();
  switch (n.type) {
    case Type::Int:
      return n.i;
    case Type::Unsigned:
      // Values above the signed range are clamped: 2^63 reads as 2^63 - 1 instead of turning
      // negative.
      return n.u > static_cast<uint64_t>(kMax) ? kMax : static_cast<int64_t>(n.u);
    case Type::Float:
      return static_cast<int64_t>(n.f);
    default:
      return 0;
  }
}

std::string_view JsonValue::asString() const {
  if (!isString()) return {};
  const JsonTree::Node& n = tree_->nodes_[index_];
  return tree_->text(n.s.offset, n.s.length);
}

size_t JsonValue::size() const {
  return isArray() || isObject() ? tree_->nodes_[index_].count : 0;
}

std::string_view JsonValue::key() const {
  if (!tree_) return {};
  const JsonTree::Node& n = tree_->nodes_[index_];
  return tree_->text(n.keyOffset, n.keyLength);
}

// Scans every member, so the last of several equal keys wins: in {"a":1,"a":2}, "a" gives 2. A
// missing key, or a value that is no object, gives a JsonValue without a tree, whose type() is
// Null.
JsonValue JsonValue::find(std::string_view key) const {
  JsonValue found;
  if (!isObject()) return found;
  for (JsonValue member : *this)
    if (member.key() == key) found = member;
  return found;
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
  // Jumps over everything nested in the current value; in the example at close(), from the array
  // at 1 straight to b at 4.
  index_ = tree_->nodes_[index_].end;
  return *this;
}

JsonValue::Iterator JsonValue::begin() const {
  // Scalars also have size 0, so looping over one runs no iterations.
  if (size() == 0) return end();
  return Iterator(tree_, index_ + 1);
}

JsonValue::Iterator JsonValue::end() const {
  return Iterator(tree_, tree_ ? tree_->nodes_[index_].end : 0);
}

}  // namespace sb
