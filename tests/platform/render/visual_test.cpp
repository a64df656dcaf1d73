#include <gtest/gtest.h>

#include <algorithm>

#include "platform/presentation/animator.h"
#include "platform/render/visual.h"
#include "support/engine_fixture.h"

namespace {

class VisualTest : public testing_support::EngineTest {
protected:
    eng::Visual& Add(const char* name, eng::VisualShape shape, eng::Object* parent = nullptr) {
        eng::Visual& v = E().CreateObject(name, parent).AddComponent<eng::Visual>();
        v.shape = shape;
        return v;
    }
    bool Listed(const eng::Visual& v) {
        const auto& all = eng::Visual::ActiveIn(E());
        return std::find(all.begin(), all.end(), &v) != all.end();
    }
};

// The registry follows activity in the hierarchy and removal, so the renderer never
// scans the scene and never sees a freed visual.
TEST_F(VisualTest, RegistryFollowsActivationAndRemoval) {
    eng::Object& parent = E().CreateObject("Parent");
    eng::Visual& a = Add("A", eng::VisualShape::Enemy, &parent);
    eng::Visual& b = Add("B", eng::VisualShape::Enemy);
    eng::Visual& c = Add("C", eng::VisualShape::Hero);
    EXPECT_EQ(eng::Visual::ActiveIn(E()).size(), 3u);
    EXPECT_EQ(eng::Visual::CountIn(E(), eng::VisualShape::Enemy), 2u);

    parent.SetActive(false);
    EXPECT_FALSE(Listed(a));
    EXPECT_TRUE(Listed(b) && Listed(c));
    parent.SetActive(true);
    EXPECT_TRUE(Listed(a));

    // Removing one from the middle of the list keeps the others listed exactly once.
    E().Destroy(b.gameObject());
    Frame();
    ASSERT_EQ(eng::Visual::ActiveIn(E()).size(), 2u);
    EXPECT_TRUE(Listed(a) && Listed(c));
    E().Destroy(c);
    Frame();
    ASSERT_EQ(eng::Visual::ActiveIn(E()).size(), 1u);
    EXPECT_EQ(eng::Visual::ActiveIn(E()).front(), &a);

    // A second engine keeps its own list.
    eng::Engine other;
    other.CreateObject("Other").AddComponent<eng::Visual>();
    EXPECT_EQ(eng::Visual::ActiveIn(other).size(), 1u);
    EXPECT_EQ(eng::Visual::ActiveIn(E()).size(), 1u);
}

// A clone of a live object (pooled enemies) copies the look but registers on its
// own: the original's removal leaves the clone drawn.
TEST_F(VisualTest, AClonedVisualRegistersItself) {
    eng::Visual& original = Add("Enemy", eng::VisualShape::Brute);
    original.color = {0.1f, 0.9f, 0.2f};
    eng::Object& copy = E().Instantiate(original.gameObject());
    eng::Visual* cv = copy.GetComponent<eng::Visual>();
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(cv->shape, eng::VisualShape::Brute);
    EXPECT_EQ(cv->color, original.color);
    EXPECT_EQ(eng::Visual::ActiveIn(E()).size(), 2u);
    E().Destroy(original.gameObject());
    Frame();
    ASSERT_EQ(eng::Visual::ActiveIn(E()).size(), 1u);
    EXPECT_EQ(eng::Visual::ActiveIn(E()).front(), cv);
}

TEST_F(VisualTest, FindsTheAnimatorOnItsObjectOrAParent) {
    eng::Object& model = E().CreateObject("Model");
    eng::Animator& anim = model.AddComponent<eng::Animator>();
    eng::Visual& body = Add("Body", eng::VisualShape::Hero, &model);
    EXPECT_EQ(body.animator.get(), &anim);
    eng::Visual& loose = Add("Loose", eng::VisualShape::Box);
    EXPECT_EQ(loose.animator.get(), nullptr);
}

}  // namespace
