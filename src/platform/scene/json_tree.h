#pragma once
// JsonTree: a JSON document read once into one flat array of nodes, for the scene loader.
//
// nlohmann's own document keeps every object as a std::map of std::string keys and every array
// as a vector of 16-byte values, each allocated on its own: for a level file, most of the load
// went into building and freeing that tree. Here nlohmann's parser (its SAX interface) feeds one
// node array and one string arena, which are freed in one go; a node is 24 bytes, an object's
// members keep their file order, and a key seen twice in an object reads as its last value, as
// with nlohmann's document.
//
// Node layout: pre-order (a container, then its whole subtree). Each node records where its
// subtree ends, so a container's children are walked by jumping from one to the next.
//
// Storage: the nodes and the strings go into pages mapped for the tree alone, sized from the
// text (a value takes at least two bytes of it, a string's text at most its length), so they
// never grow and go back to the system when the tree goes; heap memory would stay with each
// parsing thread at its largest tree's size.

#include <cstdint>
#include <string>
#include <string_view>

namespace sb {

class JsonTree;

// A read-only view of one node; cheap to copy, valid while its tree lives.
class JsonValue {
 public:
  enum class Type : uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

  JsonValue() = default;
  JsonValue(const JsonTree* tree, uint32_t index) : tree_(tree), index_(index) {}

  Type type() const;
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isInteger() const { return type() == Type::Int || type() == Type::Unsigned; }
  bool isNumber() const { return isInteger() || type() == Type::Float; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isObject() const { return type() == Type::Object; }
  // "null", "bool", "integer", "number", "string", "array", "object": for messages.
  const char* typeName() const;

  bool asBool() const;
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  // Integers beyond int64 read as its limits, so range checks on them still fail.
  int64_t asInt() const;
  std::string_view asString() const;

  // Elements of an array or members of an object.
  size_t size() const;
  // The member's key, for a node that is an object member ("" otherwise).
  std::string_view key() const;

  // Object members: the value under `key` (its last one), or an invalid view.
  JsonValue find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).valid(); }
  bool valid() const { return tree_ != nullptr; }

  // Children in order (array elements or object members).
  class Iterator {
   public:
    Iterator(const JsonTree* tree, uint32_t index) : tree_(tree), index_(index) {}
    JsonValue operator*() const { return JsonValue(tree_, index_); }
    Iterator& operator++();
    bool operator!=(const Iterator& o) const { return index_ != o.index_; }

   private:
    const JsonTree* tree_;
    uint32_t index_;
  };
  Iterator begin() const;
  Iterator end() const;

 private:
  const JsonTree* tree_ = nullptr;
  uint32_t index_ = 0;
};

class JsonTree {
 public:
  JsonTree() = default;
  ~JsonTree();
  JsonTree(const JsonTree&) = delete;
  JsonTree& operator=(const JsonTree&) = delete;

  // Parses `text`; false on bad JSON, with error() set and errorByte() at the fault (nlohmann's
  // message and byte count), or errorByte() 0 for faults that are not about a place, such as a
  // number too large for a double.
  bool parse(std::string_view text);
  JsonValue root() const { return nodeCount_ == 0 ? JsonValue() : JsonValue(this, 0); }

  const std::string& error() const { return error_; }
  size_t errorByte() const { return errorByte_; }
  bool errorIsOverflow() const { return errorIsOverflow_; }

 private:
  friend class JsonValue;
  friend class JsonTreeBuilder;
  // 16 bytes: a level file's tree is about four times its text.
  struct TextSpan {
    uint32_t offset, length;
  };
  struct Subtree {
    uint32_t count;  // an Array's elements or an Object's members
    uint32_t end;    // one past the last node of its subtree
  };
  struct Node {
    JsonValue::Type type = JsonValue::Type::Null;
    bool flag = false;       // a Bool's value
    uint16_t keyLength = 0;  // an object member's key, in strings_
    uint32_t keyOffset = 0;
    union {
      double f;
      int64_t i;
      uint64_t u;
      TextSpan s;  // a String's text in strings_
      Subtree c;
    };
    Node() : u(0) {}
    bool isContainer() const {
      return type == JsonValue::Type::Array || type == JsonValue::Type::Object;
    }
  };
  static_assert(sizeof(Node) == 16);
  // One past the last node of the subtree at `index`.
  uint32_t subtreeEnd(uint32_t index) const {
    return nodes_[index].isContainer() ? nodes_[index].c.end : index + 1;
  }
  std::string_view text(uint32_t offset, uint32_t length) const {
    return std::string_view(strings_ + offset, length);
  }
  bool reserve(size_t textSize);
  void release();

  // Mapped storage (see above): nodes_[0, nodeCount_) and strings_[0, stringsUsed_).
  void* pages_ = nullptr;
  size_t pagesSize_ = 0;
  Node* nodes_ = nullptr;
  size_t nodeCount_ = 0, nodeCapacity_ = 0;
  char* strings_ = nullptr;
  size_t stringsUsed_ = 0, stringsCapacity_ = 0;
  std::string error_;
  size_t errorByte_ = 0;
  bool errorIsOverflow_ = false;
};

}  // namespace sb
