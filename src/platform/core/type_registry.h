#pragma once
// The component registry: every component type registers its name, its fields and its operations.
//
// Scene files set fields and bind events by these names; timed calls, event bindings, the scenario
// runner and --describe all go through it. Each component class carries its registered name as
// `static constexpr const char* kTypeName` and describes itself in one static function at the
// bottom of its .cpp:
//
//   void myAdManager::describe(TypeBuilder<myAdManager>& t) {   // kTypeName = "myAdManager"
//     t.field("zetaAppID", &myAdManager::zetaAppID);
//     t.field("mainMenuScript", &myAdManager::mainMenuScript, "MainMenu");  // Ref<Component>
//     t.op("showBanner", &myAdManager::showBanner);
//   }
//
// A component reference is a Ref<T> of a registered type T, or a Ref<Component> with the name of
// the type it holds, for a type the describing library cannot see (the ads cannot see the menus).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace sb {

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool array = false;
  std::string componentType;  // for FieldKind::Component: the registered type name
  std::function<void(Component&, const Value&)> set;
  std::function<Value(const Component&)> get;
  // Arrays only: moves a whole std::vector of the member's own type into the field, skipping
  // one Value per item; `arrayType` names that vector type. The scene loader reads a level's
  // scenery arrays this way (~200,000 items: a third of the load, and 9 MB at its peak).
  const std::type_info* arrayType = nullptr;
  std::function<void(Component&, void* vector)> moveArray;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Value&)> call;
};

// Which engine callbacks a type overrides; the world only calls what a type has.
enum Callback : uint32_t {
  kCbUpdate = 1u << 0,
  kCbLateUpdate = 1u << 1,
  kCbFixedUpdate = 1u << 2,
  kCbTriggerEnter = 1u << 3,
  kCbTriggerStay = 1u << 4,
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  uint32_t callbacks = 0;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Item = T;
};

// Field kind of a C++ member type (arrays are unwrapped by the caller).
template <class M>
constexpr FieldKind kindOf() {
  if constexpr (std::is_same_v<M, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_same_v<M, int32_t>)
    return FieldKind::Int;
  else if constexpr (std::is_same_v<M, float>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<M, double>)
    return FieldKind::Double;
  else if constexpr (std::is_same_v<M, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<M, glm::vec3>)
    return FieldKind::Vector;
  else if constexpr (std::is_same_v<M, glm::quat>)
    return FieldKind::Rotation;
  else if constexpr (std::is_same_v<M, Ref<Object>>)
    return FieldKind::Object;
  else if constexpr (std::is_same_v<M, Ref<Transform>>)
    return FieldKind::Transform;
  else if constexpr (std::is_same_v<M, const AudioClip*>)
    return FieldKind::Clip;
  else if constexpr (std::is_same_v<M, Event>)
    return FieldKind::Event;
  else if constexpr (IsRef<M>::value)
    return FieldKind::Component;
  else
    static_assert(sizeof(M) == 0, "unsupported field type");
}

template <class M>
M fromValue(const Value& v) {
  if constexpr (std::is_same_v<M, Event>) {
    const auto* b = std::get_if<std::vector<Binding>>(&v);
    return b ? Event(*b) : Event();
  } else if constexpr (std::is_same_v<M, Ref<Transform>>) {
    // A transform travels as its object.
    const auto* r = std::get_if<Ref<Object>>(&v);
    return r && r->get() ? Ref<Transform>(&(*r)->transform()) : Ref<Transform>();
  } else if constexpr (IsRef<M>::value && !std::is_same_v<M, Ref<Object>> &&
                       !std::is_same_v<M, Ref<Transform>>) {
    const auto* r = std::get_if<Ref<Component>>(&v);
    return M(r ? dynamic_cast<typename IsRef<M>::Target*>(r->get()) : nullptr);
  } else if constexpr (std::is_same_v<M, float>) {
    if (const auto* d = std::get_if<double>(&v)) return static_cast<float>(*d);
    if (const auto* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
    const auto* f = std::get_if<float>(&v);
    return f ? *f : 0.0f;
  } else if constexpr (std::is_same_v<M, double>) {
    if (const auto* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    if (const auto* i = std::get_if<int32_t>(&v)) return static_cast<double>(*i);
    const auto* d = std::get_if<double>(&v);
    return d ? *d : 0.0;
  } else {
    const auto* p = std::get_if<M>(&v);
    return p ? *p : M{};
  }
}

template <class M>
Value toValue(const M& m) {
  if constexpr (std::is_same_v<M, Event>) {
    return m.bindings();
  } else if constexpr (std::is_same_v<M, Ref<Transform>>) {
    return Ref<Object>(m ? &m->object() : nullptr);
  } else if constexpr (IsRef<M>::value && !std::is_same_v<M, Ref<Object>> &&
                       !std::is_same_v<M, Ref<Transform>>) {
    return Ref<Component>(m.get());
  } else {
    return m;
  }
}

}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A field: its kind follows from the member's C++ type; std::vector<X> makes an array of X.
  template <class M>
  TypeBuilder& field(std::string name, M T::*member) {
    static_assert(
        !std::is_same_v<M, Ref<Component>> && !std::is_same_v<M, std::vector<Ref<Component>>>,
        "a Ref<Component> field names its component type: field(name, member, type)");
    return addField(std::move(name), member);
  }

  // A reference to a component of a type named by its registered name, held as Ref<Component>:
  // for a type that the describing library cannot see (it lives in a library built on this one).
  // Scene files and --describe treat it as a reference of that type.
  TypeBuilder& field(std::string name, Ref<Component> T::*member, std::string typeName) {
    addField(std::move(name), member);
    info_.fields.back().componentType = std::move(typeName);
    return *this;
  }

  // A field with a custom setter and getter, for values that must be checked or kept in range
  // (a slider's value, a follower's speed).
  template <class M>
  TypeBuilder& property(std::string name, M (T::*getter)() const, void (T::*setter)(M)) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = detail::kindOf<M>();
    f.set = [setter](Component& c, const Value& v) {
      (static_cast<T&>(c).*setter)(detail::fromValue<M>(v));
    };
    f.get = [getter](const Component& c) {
      return detail::toValue((static_cast<const T&>(c).*getter)());
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& op(std::string name, void (T::*fn)()) {
    return addOp(std::move(name), ArgKind::None,
                 [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
  }
  TypeBuilder& op(std::string name, void (T::*fn)(int32_t)) {
    return addOp(std::move(name), ArgKind::Int, [fn](Component& c, const Value& v) {
      (static_cast<T&>(c).*fn)(detail::fromValue<int32_t>(v));
    });
  }
  TypeBuilder& op(std::string name, void (T::*fn)(float)) {
    return addOp(std::move(name), ArgKind::Float, [fn](Component& c, const Value& v) {
      (static_cast<T&>(c).*fn)(detail::fromValue<float>(v));
    });
  }
  TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
    return addOp(std::move(name), ArgKind::String, [fn](Component& c, const Value& v) {
      (static_cast<T&>(c).*fn)(detail::fromValue<std::string>(v));
    });
  }
  TypeBuilder& op(std::string name, void (T::*fn)(Object*)) {
    return addOp(std::move(name), ArgKind::Object, [fn](Component& c, const Value& v) {
      (static_cast<T&>(c).*fn)(detail::fromValue<Ref<Object>>(v).get());
    });
  }

 private:
  template <class M>
  TypeBuilder& addField(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    if constexpr (detail::IsVector<M>::value) {
      using Item = typename detail::IsVector<M>::Item;
      f.array = true;
      f.kind = detail::kindOf<Item>();
      setComponentType<Item>(f);
      f.set = [member](Component& c, const Value& v) {
        auto& out = static_cast<T&>(c).*member;
        out.clear();
        if (const auto* list = std::get_if<ValueList>(&v))
          for (const Value& item : list->items) out.push_back(detail::fromValue<Item>(item));
      };
      f.arrayType = &typeid(M);
      f.moveArray = [member](Component& c, void* vector) {
        static_cast<T&>(c).*member = std::move(*static_cast<M*>(vector));
      };
      f.get = [member](const Component& c) {
        ValueList list;
        for (const Item& item : static_cast<const T&>(c).*member)
          list.items.push_back(detail::toValue(item));
        return Value(std::move(list));
      };
    } else {
      f.kind = detail::kindOf<M>();
      setComponentType<M>(f);
      f.set = [member](Component& c, const Value& v) {
        static_cast<T&>(c).*member = detail::fromValue<M>(v);
      };
      f.get = [member](const Component& c) {
        return detail::toValue(static_cast<const T&>(c).*member);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class M>
  void setComponentType(FieldInfo& f) {
    if constexpr (std::is_same_v<M, Ref<Component>>)
      return;  // named by the caller (the overload that takes the type's name)
    else if constexpr (detail::IsRef<M>::value && !std::is_same_v<M, Ref<Object>> &&
                       !std::is_same_v<M, Ref<Transform>>)
      f.componentType = detail::IsRef<M>::Target::kTypeName;
  }
  TypeBuilder& addOp(std::string name, ArgKind arg,
                     std::function<void(Component&, const Value&)> call) {
    info_.ops.push_back(OpInfo{std::move(name), arg, std::move(call)});
    return *this;
  }

  TypeInfo& info_;
};

class Registry {
 public:
  // Registers T under T::kTypeName, described by T::describe. Registering a name twice is a
  // programming error (asserts).
  template <class T>
  TypeInfo& add() {
    auto info = std::make_unique<TypeInfo>();
    info->name = T::kTypeName;
    info->cppType = typeid(T);
    info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->callbacks = callbacksOf<T>();
    TypeBuilder<T> builder(*info);
    T::describe(builder);
    return insert(std::move(info));
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  template <class T>
  const TypeInfo* find() const {
    return find(std::type_index(typeid(T)));
  }
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

  // The --describe listing of one type: "TYPE", then "  field NAME TYPE" and "  op NAME [ARG]".
  static std::string describe(const TypeInfo& type);

 private:
  template <class T>
  static constexpr uint32_t callbacksOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) mask |= kCbUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
      mask |= kCbLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
      mask |= kCbFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>)
      mask |= kCbTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>)
      mask |= kCbTriggerStay;
    return mask;
  }
  TypeInfo& insert(std::unique_ptr<TypeInfo> info);

  std::vector<std::unique_ptr<TypeInfo>> types_;
};

}  // namespace sb
