#include "platform/scene/json_tree.h"

#include <sys/mman.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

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
    JsonTree::Node* n = add(JsonValue::Type::Bool);
    if (n) n->flag = b;
    return n;
  }
  bool number_integer(json::number_integer_t i) {
    JsonTree::Node* n = add(JsonValue::Type::Int);
    if (n) n->i = i;
    return n;
  }
  bool number_unsigned(json::number_unsigned_t u) {
    JsonTree::Node* n = add(JsonValue::Type::Unsigned);
    if (n) n->u = u;
    return n;
  }
  bool number_float(json::number_float_t f, const std::string&) {
    JsonTree::Node* n = add(JsonValue::Type::Float);
    if (n) n->f = f;
    return n;
  }
  bool string(std::string& s) {
    const uint32_t offset = store(s);
    JsonTree::Node* n = add(JsonValue::Type::String);
    if (!n) return false;
    n->s.offset = offset;
    n->s.length = static_cast<uint32_t>(s.size());
    return true;
  }
  bool binary(json::binary_t&) { return false; }  // not produced by the JSON reader
  bool start_object(std::size_t) { return open(JsonValue::Type::Object); }
  bool start_array(std::size_t) { return open(JsonValue::Type::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    if (k.size() > UINT16_MAX) {
      tree_.error_ = "an object key longer than 65,535 bytes";
      return false;
    }
    keyOffset_ = store(k);
    keyLength_ = static_cast<uint16_t>(k.size());
    return !full_;
  }
  bool full() const { return full_; }
  bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) {
    tree_.error_ = e.what();
    tree_.errorIsOverflow_ = e.id == 406;
    tree_.errorByte_ = tree_.errorIsOverflow_ ? 0 : byte;
    return false;
  }

 private:
  // The sizes reserved hold any text (see JsonTree), so running out would be a fault of ours;
  // it ends the parse rather than writing past the pages.
  uint32_t store(const std::string& s) {
    const auto at = static_cast<uint32_t>(tree_.stringsUsed_);
    if (s.size() > tree_.stringsCapacity_ - tree_.stringsUsed_) {
      full_ = true;
      return 0;
    }
    std::memcpy(tree_.strings_ + at, s.data(), s.size());
    tree_.stringsUsed_ += s.size();
    return at;
  }

  JsonTree::Node* add(JsonValue::Type type) {
    if (full_ || tree_.nodeCount_ == tree_.nodeCapacity_) {
      full_ = true;
      return nullptr;
    }
    if (!open_.empty()) ++tree_.nodes_[open_.back()].c.count;
    JsonTree::Node* n = new (tree_.nodes_ + tree_.nodeCount_++) JsonTree::Node();
    n->type = type;
    if (!open_.empty() && tree_.nodes_[open_.back()].type == JsonValue::Type::Object) {
      n->keyOffset = keyOffset_;
      n->keyLength = keyLength_;
    }
    return n;
  }
  bool open(JsonValue::Type type) {
    JsonTree::Node* n = add(type);
    if (!n) return false;
    n->c.count = 0;
    open_.push_back(static_cast<uint32_t>(tree_.nodeCount_ - 1));
    return true;
  }
  bool close() {
    tree_.nodes_[open_.back()].c.end = static_cast<uint32_t>(tree_.nodeCount_);
    open_.pop_back();
    return true;
  }

  JsonTree& tree_;
  std::vector<uint32_t> open_;
  bool full_ = false;
  uint32_t keyOffset_ = 0;
  uint16_t keyLength_ = 0;
};

JsonTree::~JsonTree() {
  release();
}

void JsonTree::release() {
  if (pages_) munmap(pages_, pagesSize_);
  pages_ = nullptr;
  nodes_ = nullptr;
  strings_ = nullptr;
  pagesSize_ = nodeCount_ = nodeCapacity_ = stringsUsed_ = stringsCapacity_ = 0;
}

// Every value takes at least two bytes of text but the last (a digit and a comma; a bracket
// pair), and strings and keys unescape to at most their own length.
bool JsonTree::reserve(size_t textSize) {
  release();
  nodeCapacity_ = textSize / 2 + 2;
  stringsCapacity_ = textSize;
  const size_t nodeBytes = nodeCapacity_ * sizeof(Node);
  pagesSize_ = nodeBytes + stringsCapacity_;
  void* p = mmap(nullptr, pagesSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    pagesSize_ = nodeCapacity_ = stringsCapacity_ = 0;
    return false;
  }
  pages_ = p;
  nodes_ = static_cast<Node*>(p);
  strings_ = static_cast<char*>(p) + nodeBytes;
  return true;
}

bool JsonTree::parse(std::string_view text) {
  error_.clear();
  errorByte_ = 0;
  errorIsOverflow_ = false;
  if (text.size() >= std::numeric_limits<uint32_t>::max() / 2 || !reserve(text.size())) {
    release();
    error_ = "text too large to read";
    return false;
  }
  JsonTreeBuilder builder(*this);
  if (json::sax_parse(text.begin(), text.end(), &builder)) return true;
  if (builder.full() && error_.empty()) error_ = "more values than the text can hold";
  release();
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
  return isArray() || isObject() ? tree_->nodes_[index_].c.count : 0;
}

std::string_view JsonValue::key() const {
  if (!tree_) return {};
  const JsonTree::Node& n = tree_->nodes_[index_];
  return tree_->text(n.keyOffset, n.keyLength);
}

JsonValue JsonValue::find(std::string_view key) const {
  JsonValue found;
  if (!isObject()) return found;
  for (JsonValue member : *this)
    if (member.key() == key) found = member;
  return found;
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
  index_ = tree_->subtreeEnd(index_);
  return *this;
}

JsonValue::Iterator JsonValue::begin() const {
  if (size() == 0) return end();
  return Iterator(tree_, index_ + 1);
}

JsonValue::Iterator JsonValue::end() const {
  return Iterator(tree_, tree_ ? tree_->subtreeEnd(index_) : 0);
}

}  // namespace sb
