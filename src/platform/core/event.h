#pragma once
// Event: what a scene wires to a button press, a trigger or any other moment. Each binding calls a
// registered operation of a component (with its argument) or activates or deactivates an object.

#include <vector>

#include "platform/core/value.h"

namespace sb {

struct OpInfo;
class Object;

struct Binding {
  // Call form: target component and operation. Activation form: targetObject and activate.
  Ref<Component> target;
  const OpInfo* op = nullptr;
  Value arg;
  Ref<Object> targetObject;
  bool activate = false;
};

class Event {
 public:
  Event() = default;
  explicit Event(std::vector<Binding> bindings) : bindings_(std::move(bindings)) {}

  // Runs every binding in list order. A binding whose target has been destroyed is skipped.
  void invoke() const;

  bool empty() const { return bindings_.empty(); }
  const std::vector<Binding>& bindings() const { return bindings_; }
  void add(Binding b) { bindings_.push_back(std::move(b)); }

 private:
  std::vector<Binding> bindings_;
};

}  // namespace sb
