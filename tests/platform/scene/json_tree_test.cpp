// The scene loader's compact JSON tree: what it reads back, and where it says a file is broken.

#include "platform/scene/json_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using sb::JsonTree;
using sb::JsonValue;

namespace {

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
  std::vector<std::string> kinds;
  for (JsonValue item : z) kinds.emplace_back(item.typeName());
  EXPECT_EQ(kinds, (std::vector<std::string>{"array", "object"}));
  EXPECT_EQ(root.find("a").asString(), "last");
  EXPECT_EQ(root.find("m").size(), 0u);
  EXPECT_TRUE(root.find("e").isArray());
  EXPECT_FALSE(root.find("e").begin() != root.find("e").end());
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
