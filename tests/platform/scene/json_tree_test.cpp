// The scene loader's compact JSON tree: what it reads back, and where it says a file is broken.

#include "platform/scene/json_tree.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

using sb::JsonTree;
using sb::JsonValue;

namespace {

// Iterating an object yields its members, each carrying its own key, so the returned list shows
// both which members are there and the order they come in.
std::vector<std::string> keysOf(JsonValue v) {
  std::vector<std::string> keys;
  for (JsonValue m : v) keys.emplace_back(m.key());
  return keys;
}

}  // namespace

// Walking a container jumps over each child's whole subtree: a member after a deep one is
// still the next member, and sizes count children, not nodes.
TEST(JsonTree, WalksMembersInFileOrderAcrossDeepSubtrees) {
  JsonTree tree;
  ASSERT_TRUE(tree.parse(R"({"z": [[1, [2, 3]], {"a": {"b": []}}], "m": {}, "a": "last",
                             "e": [], "n": null})"));
  const JsonValue root = tree.root();
  EXPECT_EQ(keysOf(root), (std::vector<std::string>{"z", "m", "a", "e", "n"}));
  const JsonValue z = root.find("z");
  ASSERT_TRUE(z.isArray());
  EXPECT_EQ(z.size(), 2u);
  // The first item, [1, [2, 3]], has nodes of its own between it and the object that follows. A
  // walk that advanced node by node would reach the number 1 next, and this list would come out
  // longer and with other kinds.
  std::vector<std::string> kinds;
  for (JsonValue item : z) kinds.emplace_back(item.typeName());
  EXPECT_EQ(kinds, (std::vector<std::string>{"array", "object"}));
  EXPECT_EQ(root.find("a").asString(), "last");
  EXPECT_EQ(root.find("m").size(), 0u);
  EXPECT_TRUE(root.find("e").isArray());
  // Compared with != because that is the operator a range-for uses: on an empty container the two
  // ends must be equal at once, or a loop would run into the next member's nodes.
  EXPECT_FALSE(root.find("e").begin() != root.find("e").end());
  // A member that is present and null is a valid value; an absent one is not. Callers need valid()
  // to tell the two apart.
  EXPECT_TRUE(root.find("n").valid());
  EXPECT_TRUE(root.find("n").isNull());
  EXPECT_FALSE(root.find("missing").valid());
  EXPECT_FALSE(root.find("z").find("a").valid()) << "an array has no members";
}

TEST(JsonTree, ReadsScalarsAsTheirKinds) {
  JsonTree tree;
  ASSERT_TRUE(tree.parse(R"({"i": -7, "u": 18446744073709551615, "f": 0.25049999356269836,
                             "s": "a\"b\u00e9", "t": true, "k": "dup", "k": "again"})"));
  const JsonValue r = tree.root();
  EXPECT_EQ(r.find("i").asInt(), -7);
  // The literal is 2^64 - 1: it still counts as an integer, but asInt() returns a signed 64-bit
  // value, so it clamps instead of wrapping to -1.
  EXPECT_TRUE(r.find("u").isInteger());
  EXPECT_EQ(r.find("u").asInt(), INT64_MAX) << "beyond int64 reads as its limit";
  EXPECT_FALSE(r.find("f").isInteger());
  EXPECT_EQ(r.find("f").asDouble(), 0.25049999356269836);
  EXPECT_EQ(r.find("i").asDouble(), -7.0);
  EXPECT_EQ(r.find("s").asString(), "a\"b\xc3\xa9");
  EXPECT_TRUE(r.find("t").asBool());
  EXPECT_EQ(r.find("k").asString(), "again") << "a repeated key reads as its last value";
  EXPECT_EQ(r.find("s").asInt(), 0) << "a string is no number";
}

TEST(JsonTree, BadTextIsRefusedWithItsPlace) {
  struct Case {
    const char* text;
    size_t byte;
    bool overflow;
  };
  // Places are 1-based bytes. In the first row the second comma is the ninth byte; in the third,
  // "tr" could still begin "true", so the fault falls on the "a" at byte 12. Empty text fails at
  // byte 1, just past its end. 2e308 is well-formed but exceeds a double, so it has no place and
  // sets the overflow flag instead.
  const Case cases[] = {
      {R"({"a": 1,,})", 9, false},
      {R"({"a": [1, 2})", 12, false},
      {R"({"a": 1} trailing)", 12, false},
      {R"({"a": 2e308})", 0, true},
      {"", 1, false},
  };
  for (const Case& c : cases) {
    JsonTree tree;
    EXPECT_FALSE(tree.parse(c.text)) << c.text;
    EXPECT_EQ(tree.errorByte(), c.byte) << c.text;
    EXPECT_EQ(tree.errorIsOverflow(), c.overflow) << c.text;
    EXPECT_FALSE(tree.error().empty()) << c.text;
    EXPECT_FALSE(tree.root().valid()) << c.text;
  }
}

namespace {

// The tree and nlohmann's own document agree on every value, key and order.
void expectSame(JsonValue v, const nlohmann::ordered_json& j, const std::string& at) {
  using T = JsonValue::Type;
  // The library's document picks the branch, and the tree must then report the matching type, so a
  // value read as the wrong kind fails even if it converts to the same number.
  switch (j.type()) {
    case nlohmann::ordered_json::value_t::object: {
      ASSERT_EQ(v.type(), T::Object) << at;
      // ASSERT leaves this call on a mismatch, which keeps `it` below from being advanced past the
      // end when the tree has more members.
      ASSERT_EQ(v.size(), j.size()) << at;
      auto it = j.begin();
      for (JsonValue m : v) {
        EXPECT_EQ(m.key(), it.key()) << at;
        expectSame(m, it.value(), at + "." + it.key());
        ++it;
      }
      break;
    }
    case nlohmann::ordered_json::value_t::array: {
      ASSERT_EQ(v.type(), T::Array) << at;
      ASSERT_EQ(v.size(), j.size()) << at;
      size_t i = 0;
      for (JsonValue e : v) {
        expectSame(e, j[i], at + "[" + std::to_string(i) + "]");
        ++i;
      }
      break;
    }
    case nlohmann::ordered_json::value_t::string:
      EXPECT_EQ(v.asString(), j.get<std::string>()) << at;
      break;
    case nlohmann::ordered_json::value_t::number_integer:
      EXPECT_EQ(v.type(), T::Int) << at;
      EXPECT_EQ(v.asInt(), j.get<int64_t>()) << at;
      break;
    case nlohmann::ordered_json::value_t::number_unsigned:
      EXPECT_EQ(v.type(), T::Unsigned) << at;
      // Compared as doubles because asInt() clamps above INT64_MAX, and the table holds
      // 12345678901234567890, which is beyond it.
      EXPECT_EQ(v.asDouble(), double(j.get<uint64_t>())) << at;
      break;
    case nlohmann::ordered_json::value_t::number_float:
      EXPECT_EQ(v.type(), T::Float) << at;
      EXPECT_EQ(v.asDouble(), j.get<double>()) << at;
      break;
    case nlohmann::ordered_json::value_t::boolean:
      EXPECT_EQ(v.type(), T::Bool) << at;
      EXPECT_EQ(v.asBool(), j.get<bool>()) << at;
      break;
    default:
      EXPECT_EQ(v.type(), T::Null) << at;
  }
}

}  // namespace

// Plain documents are read without nlohmann's lexer, the rest by it: either way a document
// reads as nlohmann reads it, and a fault is refused as nlohmann refuses it.
TEST(JsonTree, ReadsEveryDocumentAsTheJsonLibraryDoes) {
  // Rows sit at the edges of number and string reading: the lowest int64, an integer that only
  // fits unsigned, negative zero, a subnormal (1e-320), a surrogate pair, raw UTF-8 beside
  // escapes, and a bare scalar as the whole document.
  const char* good[] = {
      R"({"a": [1, -2, 0, -0, 3.5, -0.25e-3, 1E2, 12345678901234567890, -9223372036854775808,
              999999999999999999, true, false, null, {}, [], [[]], {"b": {}}]})",
      R"(  ["plain", "esc\"aped\\ \/ \b\f\n\r\t", "\u00e9\ud83d\ude00", "caf\u00e9 ★ ✓", ""]  )",
      "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"",
      "17",
      R"({"position": [0.1, 0.2, 0.30000000000000004], "n": 1e-320})",
  };
  for (const char* text : good) {
    JsonTree tree;
    ASSERT_TRUE(tree.parse(text)) << text << ": " << tree.error();
    expectSame(tree.root(), nlohmann::ordered_json::parse(text), "");
  }
  // Each row breaks one rule of the grammar, of UTF-8 or of the number range: a leading zero, a
  // bare control character, ill-formed byte sequences, a lone surrogate escape, text after the
  // document, a number too large for a double.
  const char* bad[] = {"01",
                       "[1.]",
                       "[.5]",
                       "[+1]",
                       "-",
                       "[1e]",
                       "[1,]",
                       "{\"a\" 1}",
                       "{1: 2}",
                       "\"a\x01\"",
                       "\"\xc0\xaf\"",
                       "\"\xed\xa0\x80\"",
                       "\"\xf4\x90\x80\x80\"",
                       "tru",
                       "[\"\\x\"]",
                       "[1] [2]",
                       "{\"a\": 1e999}",
                       "\"\\ud800\""};
  for (const char* text : bad) {
    JsonTree tree;
    EXPECT_FALSE(tree.parse(text)) << text;
    // Checks the table itself against the library, so a row that is in fact good JSON cannot stay
    // here unnoticed.
    EXPECT_FALSE(nlohmann::ordered_json::accept(text)) << text;
    EXPECT_FALSE(tree.error().empty()) << text;
  }
}
