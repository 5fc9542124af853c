// The registry: what --describe prints, and fields read back through it.

#include <gtest/gtest.h>

#include "test_components.h"

using sbtest::Recorder;
using sbtest::TestWorld;

TEST(Registry, DescribeListsFieldsAndOperationsInDeclaredOrder) {
  TestWorld t;
  const sb::TypeInfo* type = t.world.registry().find("Recorder");
  ASSERT_NE(type, nullptr);
  // The whole text is compared, so adding, renaming or reordering a field or operation of Recorder
  // must be matched here. Fields come before operations, a list shows as its element type with [],
  // and an operation without an argument shows its name alone.
  EXPECT_EQ(sb::Registry::describe(*type),
            "Recorder\n"
            "  field label string\n"
            "  field quietUpdates bool\n"
            "  field count int\n"
            "  field speed float\n"
            "  field fraction double\n"
            "  field offset vector\n"
            "  field turn rotation\n"
            "  field target object\n"
            "  field mount transform\n"
            "  field peer Recorder\n"
            "  field leaver Leaver\n"
            "  field items object[]\n"
            "  field numbers int[]\n"
            "  field onPoke event\n"
            "  op Ping\n"
            "  op Count int\n"
            "  op Say string\n"
            "  op Hide object\n");
}

// A reference held as Ref<Component> with its type named loads like a Ref<T> of that type: the
// component of that type on the referenced object, and a fault naming the type when there is none.
TEST(Registry, AComponentReferenceNamedByItsTypeLoadsAsThatType) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "L", "id": "l", "components": [{"type": "Recorder"},
                                                                 {"type": "Leaver"}]},
    {"name": "R", "components": [{"type": "Recorder", "leaver": {"ref": "l"}}]}]})");
  const sb::Object* l = t.world.findObject("L");
  // L carries a Recorder first and a Leaver second, so taking the first component would fail here.
  EXPECT_EQ(t.recorder("R")->leaver.get(), l->getComponent<sbtest::Leaver>());
  std::string errors;
  EXPECT_FALSE(
      t.world.loadSceneText(R"({"objects": [{"id": "x", "components": [{"type": "Recorder"}]},
    {"components": [{"type": "Recorder", "leaver": {"ref": "x"}}]}]})",
                            "Bad.json", &errors));
  // The path leads to the field holding the reference, in objects[1], while the message names the
  // object that lacks the component.
  EXPECT_EQ(errors, "Bad.json: objects[1].components[0].leaver: object \"x\" has no Leaver\n");
}

TEST(Registry, OnlyOverriddenCallbacksAreListed) {
  TestWorld t;
  EXPECT_EQ(t.world.registry().find("Singleton")->callbacks, 0u);
  // The mask is compared exactly: the awake, enable and start calls Recorder also journals set no
  // bit in it.
  EXPECT_EQ(t.world.registry().find("Recorder")->callbacks,
            static_cast<uint32_t>(sb::kCbUpdate | sb::kCbLateUpdate | sb::kCbFixedUpdate));
}

TEST(Registry, FieldsReadBackThroughTheirInfo) {
  TestWorld t;
  auto* r = t.world.createObject("R").addComponent<Recorder>();
  const sb::TypeInfo& type = r->type();
  // The value travels as a variant, so int32_t{42} picks the integer alternative outright, and
  // std::get below throws if the field reads back as another type.
  type.field("count")->set(*r, int32_t{42});
  type.field("speed")->set(*r, 1.5);  // a double arrives as float
  EXPECT_EQ(std::get<int32_t>(type.field("count")->get(*r)), 42);
  EXPECT_FLOAT_EQ(std::get<float>(type.field("speed")->get(*r)), 1.5f);
  // An operation takes its argument the same way; the journal line shows that the call reached
  // this object with the text intact.
  type.op("Say")->call(*r, std::string("hi"));
  EXPECT_EQ(sbtest::journal().back(), "R.Say hi");
}
