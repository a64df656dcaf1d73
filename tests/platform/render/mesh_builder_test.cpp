// The procedural meshes: the documented sizes, and every triangle wound outward
// (the renderer culls back faces, so one wrong winding is a hole in the model).
#include <gtest/gtest.h>

#include <string>

#include "platform/render/mesh_builder.h"

namespace {

using eng::Vector3;
using eng::render::MeshId;

struct MeshCase {
    const char* name;
    MeshId id;
    Vector3 min, max;
};

class MeshTest : public testing::TestWithParam<MeshCase> {};

TEST_P(MeshTest, SizeAndOutwardWinding) {
    const MeshCase& c = GetParam();
    eng::render::MeshData m = eng::render::MakeMesh(c.id);
    ASSERT_GT(m.triangleCount(), 0u);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vector3 lo = m.boundsMin(), hi = m.boundsMax();
    // Round shapes are polygons: their width falls short of the diameter by a little.
    for (auto [got, want] : {std::pair{lo, c.min}, {hi, c.max}}) {
        EXPECT_NEAR(got.x, want.x, 0.03f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        EXPECT_NEAR(got.z, want.z, 0.03f);
    }
    Vector3 centre = (lo + hi) * 0.5f;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], d = m.positions[m.indices[t + 2]];
        Vector3 face = Vector3::Cross(b - a, d - a);
        ASSERT_GT(face.SqrMagnitude(), 0.0f) << "degenerate triangle " << t / 3;
        // Convex solids: the face normal points away from the centre (the plane: up).
        Vector3 out = c.id == MeshId::Plane ? Vector3{0, 1, 0} : (a + b + d) / 3.0f - centre;
        EXPECT_GT(Vector3::Dot(face, out), 0.0f) << "triangle " << t / 3 << " faces inward";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Render, MeshTest,
    testing::Values(MeshCase{"Box", MeshId::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                    MeshCase{"Sphere", MeshId::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                    MeshCase{"Capsule", MeshId::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                    MeshCase{"Cylinder", MeshId::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                    MeshCase{"Cone", MeshId::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                    MeshCase{"Plane", MeshId::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
                    MeshCase{"Octahedron", MeshId::Octahedron, {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
