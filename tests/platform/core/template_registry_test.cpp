/*
 * Checks a registry of named object templates, each a recipe that builds an object plus a separate
 * list of the components it promises. Queries are answered from the list alone, while Instantiate
 * runs the recipe. Verify compares the two by building in a scratch engine, so a change to a
 * recipe must be matched in its list.
 */
#include "platform/core/template_registry.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "support/engine_fixture.h"

namespace {

using eng::Carried;
using eng::Object;
using eng::Template;

// Three kinds are enough to tell a match by class from a match through a base and from no match.
struct Walker : eng::Behaviour {};
struct Leader : Walker {};  // a boss-like kind derived from a common base
struct Unrelated : eng::Behaviour {};

// Counts builds: asking a template what it carries must not build it.
int g_builds = 0;

// Each call returns a new Template, so a test can register the same name twice. A Carried entry
// without an argument refers to the root, one with a name to that child. The order counts too: a
// test reads the Animator entry as carries[1].
Template LeaderTemplate() {
    return Template{"Leader",
                    [](Object& root) {
                        ++g_builds;
                        root.AddComponent<Leader>();
                        Object& model = root.engine().CreateObject("Model", &root);
                        model.AddComponent<eng::Animator>();
                    },
                    {Carried<Leader>(), Carried<eng::Animator>("Model")}};
}

class TemplateRegistryTest : public testing_support::EngineTest {
protected:
    // The counter is global, so it is reset for each test.
    TemplateRegistryTest() { g_builds = 0; }
    eng::TemplateRegistry registry;
};

TEST_F(TemplateRegistryTest, AnswersWhatATemplateCarriesWithoutBuildingIt) {
    registry.Register(LeaderTemplate());
    struct Case {
        const char* what;
        bool answer;
        bool expected;
    };
    // The queries run while this array is being filled, so the build count checked after the loop
    // covers them all. Matching by type follows base classes, matching by name does not: Walker is
    // found as a type but not as a string.
    const Case cases[] = {
        {"its own class on the root", registry.Carries<Leader>("Leader"), true},
        {"a base class of a root component", registry.Carries<Walker>("Leader"), true},
        {"the Behaviour base", registry.Carries<eng::Behaviour>("Leader"), true},
        {"an unrelated class", registry.Carries<Unrelated>("Leader"), false},
        {"a child's component is not on the root", registry.Carries<eng::Animator>("Leader"), false},
        {"a child's component is in the tree", registry.Get("Leader").CarriesInTree<eng::Animator>(), true},
        {"by class name", registry.Carries("Leader", "Leader"), true},
        {"a namespaced class by its short name", registry.Get("Leader").carries[1].typeName == "Animator", true},
        {"by name, base classes do not match", registry.Carries("Leader", "Walker"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
    EXPECT_EQ(g_builds, 0);
}

TEST_F(TemplateRegistryTest, UnknownNamesAndBadRegistrationsAreRefusedWithTheirName) {
    registry.Register(LeaderTemplate());
    try {
        registry.Get("Leadr");
        // FAIL returns from the test and does not end up in the catch below.
        FAIL() << "an unknown name was answered";
    } catch (const eng::UnknownTemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("'Leadr'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(registry.Carries<Leader>("Leadr"), eng::UnknownTemplateError);
    // Find answers an unknown name with null where Get and Carries throw.
    EXPECT_EQ(registry.Find("Leadr"), nullptr);
    EXPECT_THROW(registry.Register(LeaderTemplate()), std::invalid_argument);          // duplicate
    EXPECT_THROW(registry.Register(Template{"", [](Object&) {}}), std::invalid_argument);  // no name
    EXPECT_THROW(registry.Register(Template{"Empty", nullptr}), std::invalid_argument);   // no recipe
    // Replace accepts a name already taken. The new template promises nothing, so the old answer
    // about Leader must go with it, and the name is still listed once.
    registry.Replace(Template{"Leader", [](Object&) {}});
    EXPECT_FALSE(registry.Carries<Leader>("Leader"));
    EXPECT_EQ(registry.Names(), std::vector<std::string>{"Leader"});
}

TEST_F(TemplateRegistryTest, ARegisteredTemplateBuildsByNameAndVerifyFindsBrokenPromises) {
    registry.Register(LeaderTemplate());
    // Promises a Leader on its root and a trail on "Tail", builds neither.
    registry.Register(Template{"Liar", [](Object& root) { root.engine().CreateObject("Tail", &root); },
                               {Carried<Leader>(), Carried<eng::Trail>("Tail")}});
    // It promises nothing, so its one problem can come only from the exception.
    registry.Register(Template{"Thrower", [](Object&) { throw std::runtime_error("no model"); }});

    Object& made = E().Instantiate(registry.Get("Leader"));
    EXPECT_NE(made.GetComponent<Leader>(), nullptr);

    // Verify builds real objects, and a separate engine keeps them away from the fixture's.
    eng::Engine scratch;
    const std::vector<std::string> problems = registry.Verify(scratch);
    // Leader keeps its promises and adds nothing; Liar breaks two and Thrower fails once, which
    // makes three. This is an ASSERT because the lines below index the list.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("'Liar': promises a Leader on its root"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("'Liar': promises a Trail on 'Tail'"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("'Thrower': the recipe throws: no model"), std::string::npos) << problems[2];
    // Nothing may stay behind, not even from the recipe that threw.
    EXPECT_EQ(scratch.objectCount(), 0u);
}

}  // namespace
