/*
 * Keeps templates by name, answers what they promise to carry, and checks those promises against
 * trees that are really built. ShortTypeName supplies the text that a Carried entry stores and
 * that the by-name Carries compares, so that lookup depends on its spelling. Register and Replace
 * turn away a template without a name or recipe before it reaches the map. Verify runs each recipe
 * in the scratch engine and compares component types rather than names.
 */
#include "platform/core/template_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace eng {

// [SECTION] Type names

std::string detail::ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // "eng::Animator" -> "Animator"; template arguments are kept as they are.
    size_t cut = std::string::npos;
    int depth = 0;
    // Only a "::" outside angle brackets moves the cut, and the last one wins:
    // "eng::Box<eng::Item>" gives "Box<eng::Item>", where a plain search for the last "::" would
    // give "Item>".
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 1;
    }
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool Template::Carries(std::string_view typeName) const {
    for (const CarriedComponent& c : carries)
        if (c.path.empty() && c.typeName == typeName) return true;
    return false;
}

// [SECTION] Registry

TemplateRegistry& TemplateRegistry::Global() {
    // Built on the first call, so code that registers during static initialisation finds it ready.
    static TemplateRegistry registry;
    return registry;
}

void TemplateRegistry::Register(Template t) {
    if (t.name.empty()) throw std::invalid_argument("TemplateRegistry::Register: a template needs a name");
    if (!t.build)
        throw std::invalid_argument("TemplateRegistry::Register: template '" + t.name + "' has no recipe (build)");
    if (templates_.count(t.name))
        throw std::invalid_argument("TemplateRegistry::Register: a template named '" + t.name +
                                    "' is already registered; names must be unique (Replace swaps one)");
    // The key is a copy because t, with its own name still inside, moves into the value.
    std::string name = t.name;
    templates_.emplace(std::move(name), std::move(t));
}

void TemplateRegistry::Replace(Template t) {
    if (t.name.empty() || !t.build)
        throw std::invalid_argument("TemplateRegistry::Replace: a template needs a name and a recipe");
    std::string name = t.name;
    // An existing entry is assigned in place, so a pointer from Find stays valid and then shows
    // the new template.
    templates_.insert_or_assign(std::move(name), std::move(t));
}

const Template* TemplateRegistry::Find(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

const Template& TemplateRegistry::Get(std::string_view name) const {
    if (const Template* t = Find(name)) return *t;
    throw UnknownTemplateError("No template named '" + std::string(name) +
                               "' is registered; register it with TemplateRegistry::Register before the data names it");
}

std::vector<std::string> TemplateRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(templates_.size());
    for (const auto& [name, t] : templates_) out.push_back(name);
    return out;
}

// [SECTION] Verification

std::vector<std::string> TemplateRegistry::Verify(Engine& scratch) const {
    std::vector<std::string> problems;
    for (const auto& [name, t] : templates_) {
        Object* root = nullptr;
        try {
            root = &scratch.Instantiate(t);
        } catch (const std::exception& e) {
            problems.push_back("template '" + name + "': the recipe throws: " + e.what());
            // No root came back, so there is nothing to compare or destroy; the next template
            // still gets its turn.
            continue;
        }
        for (const CarriedComponent& c : t.carries) {
            Object* at = root;
            if (!c.path.empty()) {
                Transform* found = root->transform().Find(c.path);
                at = found ? &found->gameObject() : nullptr;
            }
            bool present = false;
            if (at)
                for (const auto& comp : at->components()) {
                    // Dereferenced first: typeid of a call expression evaluates it, which clang flags.
                    const Component& held = *comp;
                    // The exact type must match: a promise of Enemy is not met by a Boss derived
                    // from it.
                    if (std::type_index(typeid(held)) == c.type) present = true;
                }
            if (!present)
                problems.push_back("template '" + name + "': promises a " + c.typeName +
                                   (c.path.empty() ? std::string(" on its root") : " on '" + c.path + "'") +
                                   " but the built tree has none there");
        }
        scratch.Destroy(*root);
    }
    scratch.Tick(0.0f);  // carries out the removals
    return problems;
}

}  // namespace eng
