#pragma once
// Templates: recipes that build an object tree, with a description of the
// components the tree carries, so that a template can be asked what it carries
// without building it (is this boss template a real `Boss`?).
//
//   eng::Template boss{"Slime King", [](eng::Object& root) { root.AddComponent<Boss>(); ... },
//                      {eng::Carried<Boss>(), eng::Carried<eng::Animator>("Model")}};
//   boss.Carries<Boss>();   // true; Carries<Enemy>() too when Boss derives from Enemy
//
// The description is the template author's promise; `TemplateRegistry::Verify`
// builds each registered template once and reports where a promise is broken.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng {

class Object;

namespace detail {
// Throws a null C*. A handler for B* catches it exactly when B is a public,
// unambiguous base of C (or C itself), which is how "carries a T" is answered for
// a type the description names only by its most derived class.
template <class C>
[[noreturn]] void ThrowPointerTo() {
    throw static_cast<C*>(nullptr);
}
template <class B>
bool PointerCatchableAs(void (*thrower)()) {
    try {
        thrower();
    } catch (B*) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}
// The unqualified, demangled name of a type ("Boss", "Animator").
std::string ShortTypeName(const std::type_info& type);
}  // namespace detail

// One component the template promises: its type and the object that carries it
// ("" is the root, else a child path as Transform::Find takes it, "Model/Arm").
struct CarriedComponent {
    std::type_index type = typeid(void);
    std::string typeName;  // unqualified ("Boss")
    std::string path;
    void (*thrower)() = nullptr;

    // Whether this component is a T (T itself or a class derived from T).
    template <class T>
    bool Is() const {
        return type == std::type_index(typeid(T)) || (thrower && detail::PointerCatchableAs<T>(thrower));
    }
};

// The description entry of a component of type C on the object at `path`.
template <class C>
CarriedComponent Carried(std::string path = {}) {
    return CarriedComponent{std::type_index(typeid(C)), detail::ShortTypeName(typeid(C)), std::move(path),
                            &detail::ThrowPointerTo<C>};
}

// A recipe that builds an object tree under `root`. Cloning runs it with callbacks
// held back, places the root, then runs creation and activation callbacks.
struct Template {
    std::string name;
    std::function<void(Object& root)> build;
    // What the built tree carries (see Carried). Empty: nothing promised.
    std::vector<CarriedComponent> carries = {};

    // The root carries a T (or a class derived from T).
    template <class T>
    bool Carries() const {
        for (const CarriedComponent& c : carries)
            if (c.path.empty() && c.Is<T>()) return true;
        return false;
    }
    // Some object of the tree carries a T.
    template <class T>
    bool CarriesInTree() const {
        for (const CarriedComponent& c : carries)
            if (c.Is<T>()) return true;
        return false;
    }
    // The root carries a component whose class is named `typeName` (exact class
    // name, unqualified: "Boss"; base classes are not matched by name).
    bool Carries(std::string_view typeName) const;
    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace eng
