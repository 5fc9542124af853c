#include "platform/scene/json_tree.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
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
  bool string(std::string& s) { return text(s); }
  bool text(std::string_view s) {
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
  bool key(std::string& k) { return keyText(k); }
  bool keyText(std::string_view k) {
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
  uint32_t store(std::string_view s) {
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

namespace {

// The common case read directly: documents made of plain JSON, strings without \u escapes. It
// reads exactly what nlohmann reads, into the same nodes, several times faster (nlohmann's
// lexer goes byte by byte through an input adapter and copies each token); anything else, and
// every fault, it leaves to nlohmann, which then reads the document from the start and words
// the fault.
class PlainJsonReader {
 public:
  PlainJsonReader(std::string_view text, JsonTreeBuilder& out)
      : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  // False when the document is not one it reads (or has a fault).
  bool read() {
    if (!value()) return false;
    while (!stack_.empty()) {
      skipSpace();
      if (p_ == end_) return false;
      const bool inObject = stack_.back();
      if (*p_ == ',') {
        ++p_;
        if (inObject && !key()) return false;
        if (!value()) return false;
      } else if (*p_ == (inObject ? '}' : ']')) {
        ++p_;
        stack_.pop_back();
        if (!out_.end_object()) return false;  // the builder closes either kind alike
      } else {
        return false;
      }
    }
    skipSpace();
    return p_ == end_;
  }

 private:
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }
  // An object's key and its colon.
  bool key() {
    skipSpace();
    if (p_ == end_ || *p_ != '"' || !string()) return false;
    if (!out_.keyText(text_)) return false;
    skipSpace();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }
  // One value; a container's first member or element too, or its end when it is empty.
  bool value() {
    skipSpace();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
      case '[': {
        const bool object = *p_ == '{';
        ++p_;
        if (!(object ? out_.start_object(0) : out_.start_array(0))) return false;
        skipSpace();
        if (p_ != end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          return out_.end_object();
        }
        stack_.push_back(object);
        return object ? key() && value() : value();
      }
      case '"':
        return string() && out_.text(text_);
      case 't':
        return literal("true") && out_.boolean(true);
      case 'f':
        return literal("false") && out_.boolean(false);
      case 'n':
        return literal("null") && out_.null();
      default:
        return number();
    }
  }
  // A string at p_ into text_ (a view of the text when it has no escape).
  bool string() {
    const char* from = ++p_;
    const char* q = from;
    while (q != end_ && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20 &&
           static_cast<unsigned char>(*q) < 0x80)
      ++q;
    if (q != end_ && *q == '"') {
      text_ = std::string_view(from, static_cast<size_t>(q - from));
      p_ = q + 1;
      return true;
    }
    unescaped_.assign(from, q);
    for (p_ = q; p_ != end_;) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        text_ = unescaped_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!utf8()) return false;
        continue;
      }
      if (c == '\\') {
        if (++p_ == end_) return false;
        const char* kEscapes = "\"\\/bfnrt";
        const char* kMeans = "\"\\/\b\f\n\r\t";
        const char* e = std::strchr(kEscapes, *p_);
        if (!e || *p_ == 0) return false;  // \u and faults: nlohmann's
        unescaped_.push_back(kMeans[e - kEscapes]);
        ++p_;
        continue;
      }
      unescaped_.push_back(static_cast<char>(c));
      ++p_;
    }
    return false;
  }
  // One well-formed UTF-8 sequence (Unicode's table of them: no overlong forms, no surrogates,
  // nothing past U+10FFFF), as nlohmann accepts.
  bool utf8() {
    const auto b = [&](ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const unsigned char c = b(0);
    int n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ <= n) return false;
    if (b(1) < lo || b(1) > hi) return false;
    for (int i = 2; i <= n; ++i)
      if (b(i) < 0x80 || b(i) > 0xBF) return false;
    unescaped_.append(p_, static_cast<size_t>(n + 1));
    p_ += n + 1;
    return true;
  }
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, as nlohmann reads it: an integer without
  // fraction or exponent (negative ones signed), else a double through strtod.
  bool number() {
    const char* from = p_;
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    if (!digit()) return false;
    uint64_t u = 0;
    int digits = 0;
    if (*p_ == '0') {
      ++p_;
      digits = 1;
    } else {
      for (; digit(); ++p_, ++digits) u = u * 10 + static_cast<uint64_t>(*p_ - '0');
    }
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
      integer = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
      integer = false;
    }
    if (integer) {
      if (digits > 18) return false;  // near the 64-bit range: nlohmann's
      return negative ? out_.number_integer(-static_cast<int64_t>(u)) : out_.number_unsigned(u);
    }
    char token[64];
    const auto length = static_cast<size_t>(p_ - from);
    if (length >= sizeof token) return false;
    std::memcpy(token, from, length);
    token[length] = 0;
    const double d = std::strtod(token, nullptr);
    if (!std::isfinite(d)) return false;  // nlohmann's overflow fault
    return out_.number_float(d, {});
  }

  const char* p_;
  const char* end_;
  JsonTreeBuilder& out_;
  std::vector<bool> stack_;  // the open containers: true for an object
  std::string unescaped_;
  std::string_view text_;
};

}  // namespace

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
  {
    JsonTreeBuilder plain(*this);
    if (PlainJsonReader(text, plain).read() && error_.empty()) return true;
  }
  // Not plain, or faulty: nlohmann reads it afresh.
  nodeCount_ = stringsUsed_ = 0;
  error_.clear();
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
