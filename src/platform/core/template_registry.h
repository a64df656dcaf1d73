#pragma once
// Templates by name. Content code registers its templates (enemies, bullets,
// pickups, effects, map pieces) once at start-up, each with the description of
// what it carries; design data then names templates by text, and any code can ask
// a template what it carries without building it:
//
//   auto& reg = eng::TemplateRegistry::Global();
//   reg.Register({"Slime King", BuildSlimeKing, {eng::Carried<Boss>()}});
//   reg.Carries<Boss>("Slime King");         // true
//   engine.Instantiate(reg.Get("Slime King"), position, rotation);
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/template.h"

namespace eng {

class Engine;

// A template name nobody registered (a data error or a missing registration);
// the message names the template and how to fix it.
class UnknownTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TemplateRegistry {
public:
    // The process's registry (content registers into it at start-up).
    static TemplateRegistry& Global();

    // Adds a template under its name. Throws std::invalid_argument for an empty
    // name, a template without a recipe, or a name already registered.
    void Register(Template t);
    // Adds or replaces (tests, tools that reload data).
    void Replace(Template t);
    // Removes every template (tests).
    void Clear() { templates_.clear(); }

    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // The template of that name, or nullptr.
    const Template* Find(std::string_view name) const;
    // The template of that name; throws UnknownTemplateError naming it.
    const Template& Get(std::string_view name) const;
    // Every name, in name order.
    std::vector<std::string> Names() const;
    size_t size() const { return templates_.size(); }

    // Whether the named template's root carries a T (or a class derived from T).
    // Throws UnknownTemplateError for an unknown name.
    template <class T>
    bool Carries(std::string_view name) const {
        return Get(name).Carries<T>();
    }
    // By class name ("Boss"), exact class only. Throws UnknownTemplateError.
    bool Carries(std::string_view name, std::string_view typeName) const { return Get(name).Carries(typeName); }

    // Builds every template once in `scratch` (an engine used for nothing else) and
    // answers one line per broken promise: a described component the built tree
    // lacks, or a recipe that throws. Empty when every description holds.
    std::vector<std::string> Verify(Engine& scratch) const;

private:
    std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace eng
