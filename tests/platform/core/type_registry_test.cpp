// Registries by type: what per-frame code walks instead of the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/camera.h"
#include "support/engine_fixture.h"

namespace {

using eng::Object;

// The label is how a test tells components apart: Walk returns labels in visiting order, so an
// expected list fixes the order as well as the contents.
struct Marker : eng::Behaviour {
    std::string label;
};
// Adds nothing of its own; it shows that tracking the base type also takes in components of a
// derived class.
struct SpecialMarker : Marker {};

class TypeRegistryTest : public testing_support::EngineTest {
protected:
    std::vector<std::string> Walk() {
        std::vector<std::string> out;
        E().ForEachComponentOfType<Marker>([&](Marker& m) { out.push_back(m.label); });
        return out;
    }
    Marker& Add(Object& o, const std::string& label) {
        auto& m = o.AddComponent<Marker>();
        m.label = label;
        return m;
    }
};

TEST_F(TypeRegistryTest, KeepsEveryComponentOfTheTypeAcrossAddsAndRemovals) {
    Object& a = E().CreateObject("A");
    Add(a, "before");  // made before the registry: found when it starts
    E().TrackComponentsOfType<Marker>();
    E().TrackComponentsOfType<Marker>();  // again: no double entries
    Object& b = E().CreateObject("B");
    b.SetActive(false);
    Add(b, "inactive");  // inactive objects are kept too
    b.AddComponent<SpecialMarker>().label = "derived";
    Marker& leaving = Add(a, "leaving");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"before", "inactive", "derived", "leaving"}));

    // No frame runs between this call and the next walk, so the component must drop out of the
    // walk at once.
    E().Destroy(leaving);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"before", "inactive", "derived"})) << "pending removal is skipped";
    // Takes both components of the object, "inactive" and "derived", with it once a frame has run.
    E().Destroy(b);
    Frame();
    EXPECT_EQ(Walk(), (std::vector<std::string>{"before"}));
    // Tracking goes on after removals, and the newcomer is walked last.
    Add(E().CreateObject("C"), "after");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"before", "after"}));
}

TEST_F(TypeRegistryTest, TheMainCameraIsTheFirstTaggedEnabledOneOnAnActiveObject) {
    EXPECT_EQ(eng::Camera::main(), nullptr);
    // Created first, so it would win below if the tag were not looked at.
    Object& untagged = E().CreateObject("Untagged");
    untagged.AddComponent<eng::Camera>();
    Object& first = E().CreateObject("First");
    first.SetTag("MainCamera");
    auto& firstCam = first.AddComponent<eng::Camera>();
    Object& second = E().CreateObject("Second");
    second.SetTag("MainCamera");
    auto& secondCam = second.AddComponent<eng::Camera>();
    EXPECT_EQ(eng::Camera::main(), &firstCam);
    firstCam.SetEnabled(false);
    EXPECT_EQ(eng::Camera::main(), &secondCam);
    // Enabled again so that the next check depends on the object's state alone.
    firstCam.SetEnabled(true);
    first.SetActive(false);
    EXPECT_EQ(eng::Camera::main(), &secondCam);
    // Two cameras remain, one untagged and one on an inactive object, so neither qualifies.
    E().Destroy(second);
    Frame();
    EXPECT_EQ(eng::Camera::main(), nullptr);
}

}  // namespace
