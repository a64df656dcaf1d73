/*
 * Builds the unit solids that figures are assembled from. Round shapes are described as a profile
 * of rings that AddLathe sweeps around y, with AddCap closing flat ends; box, plane and octahedron
 * place their corners directly. Triangles all go through AddTriangle, which picks the winding from
 * the vertex normals, so a builder has to supply outward normals but need not care about corner
 * order. MakeMesh maps a mesh slot to its builder and detail level.
 */
#include "platform/render/mesh_builder.h"

#include <cmath>
#include <utility>

namespace eng::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Normals are normalised here, so callers may pass any non-zero length, such as a raw cross
// product.
uint32_t AddVertex(MeshData& m, Vector3 p, Vector3 n) {
    m.positions.push_back(p);
    m.normals.push_back(n.Normalized());
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Adds a triangle wound outward: its edge cross product agrees with the vertex normals.
void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    Vector3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
    Vector3 face = Vector3::Cross(pb - pa, pc - pa);
    Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
    if (Vector3::Dot(face, n) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must go round the perimeter in order, since the quad is split along a-c.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(m, a, b, c);
    AddTriangle(m, a, c, d);
}

// A surface of revolution around y: `profile` gives (radius, y, normal radial part,
// normal y part) for each ring from bottom to top.
struct Ring {
    float radius, y, nr, ny;
};

// Each ring gets segments + 1 vertices, the last repeating the first one's angle, so 8 segments
// give a stride of 9. Quads can then join s to s + 1 without wrapping the index.
void AddLathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (const Ring& r : rings)
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::cos(a), cz = std::sin(a);
            AddVertex(m, {r.radius * cx, r.y, r.radius * cz}, {r.nr * cx, r.ny, r.nr * cz});
        }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = base + static_cast<uint32_t>(i) * stride + s;
            uint32_t b = a + 1, c = a + stride + 1, d = a + stride;
            // Degenerate triangles at the poles are skipped.
            bool bottomPole = rings[i].radius < 1e-6f, topPole = rings[i + 1].radius < 1e-6f;
            // a and b lie on the lower ring, d and c above them. At a bottom pole a and b
            // coincide, so a-b-c has no area; at a top pole the same holds for a-c-d.
            if (!bottomPole) AddTriangle(m, a, b, c);
            if (!topPole) AddTriangle(m, a, c, d);
        }
}

// The rim vertices are the cap's own, because the side wall needs other normals at the same
// positions; sharing them would round off the edge.
void AddCap(MeshData& m, float y, float radius, float ny, int segments) {
    uint32_t centre = AddVertex(m, {0, y, 0}, {0, ny, 0});
    uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        AddVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) AddTriangle(m, centre, first + s, first + s + 1);
}

std::vector<Ring> SphereRings(int rings, float radius, float yCentre, float fromLat, float toLat) {
    std::vector<Ring> out;
    for (int i = 0; i <= rings; ++i) {
        float lat = fromLat + (toLat - fromLat) * static_cast<float>(i) / static_cast<float>(rings);
        float c = std::cos(lat), s = std::sin(lat);
        // The cosine at a pole is not exactly zero in float; snapping the radius to 0 gives clean
        // pole positions.
        out.push_back({radius * c < 1e-6f ? 0.0f : radius * c, yCentre + radius * s, c, s});
    }
    return out;
}

}  // namespace

Vector3 MeshData::boundsMin() const {
    // With no positions the start value comes back, so an empty mesh reports a minimum above its
    // maximum.
    Vector3 r{1e30f, 1e30f, 1e30f};
    for (Vector3 p : positions) r = Vector3::Min(r, p);
    return r;
}

Vector3 MeshData::boundsMax() const {
    Vector3 r{-1e30f, -1e30f, -1e30f};
    for (Vector3 p : positions) r = Vector3::Max(r, p);
    return r;
}

MeshData MakeBox() {
    MeshData m;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {-1.0f, 1.0f}) {
            Vector3 n = axes[a] * sign;
            // The next two axes in cyclic order span the face: for a = 1 (y) they are z and x.
            Vector3 u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
            Vector3 c = n * 0.5f;
            uint32_t i0 = AddVertex(m, c - u - v, n), i1 = AddVertex(m, c + u - v, n);
            uint32_t i2 = AddVertex(m, c + u + v, n), i3 = AddVertex(m, c - u + v, n);
            AddQuad(m, i0, i1, i2, i3);
        }
    return m;
}

MeshData MakeSphere(int segments, int rings) {
    MeshData m;
    AddLathe(m, SphereRings(rings, 0.5f, 0.0f, -kPi / 2, kPi / 2), segments);
    return m;
}

MeshData MakeCapsule(int segments, int rings) {
    MeshData m;
    // Two hemispheres centred at y = -0.5 and 0.5 span -1 to 1. Both include their equator, and
    // the band AddLathe puts between those two rings is the straight wall. With rings = 6 each
    // half has 4 rings.
    std::vector<Ring> profile = SphereRings(rings / 2, 0.5f, -0.5f, -kPi / 2, 0.0f);
    std::vector<Ring> top = SphereRings(rings / 2, 0.5f, 0.5f, 0.0f, kPi / 2);
    profile.insert(profile.end(), top.begin(), top.end());
    AddLathe(m, profile, segments);
    return m;
}

MeshData MakeCylinder(int segments) {
    MeshData m;
    AddLathe(m, {{0.5f, -1.0f, 1, 0}, {0.5f, 1.0f, 1, 0}}, segments);
    AddCap(m, 1.0f, 0.5f, 1.0f, segments);
    AddCap(m, -1.0f, 0.5f, -1.0f, segments);
    return m;
}

MeshData MakeCone(int segments) {
    MeshData m;
    // Side normals lean up by the slope (radius 0.5 over height 1).
    float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
    // The zero-radius tip counts as a top pole, so each segment gives one triangle. The tip is
    // still stored once per column, each with that column's normal.
    AddLathe(m, {{0.5f, -0.5f, nr, ny}, {0.0f, 0.5f, nr, ny}}, segments);
    AddCap(m, -0.5f, 0.5f, -1.0f, segments);
    return m;
}

MeshData MakePlane() {
    MeshData m;
    Vector3 n{0, 1, 0};
    uint32_t a = AddVertex(m, {-0.5f, 0, -0.5f}, n), b = AddVertex(m, {0.5f, 0, -0.5f}, n);
    uint32_t c = AddVertex(m, {0.5f, 0, 0.5f}, n), d = AddVertex(m, {-0.5f, 0, 0.5f}, n);
    AddQuad(m, a, b, c, d);
    return m;
}

MeshData MakeOctahedron() {
    MeshData m;
    const Vector3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
    const Vector3 ring[4] = {{0.25f, 0, 0}, {0, 0, 0.25f}, {-0.25f, 0, 0}, {0, 0, -0.25f}};
    for (int i = 0; i < 4; ++i) {
        Vector3 p = ring[i], q = ring[(i + 1) % 4];
        for (Vector3 tip : {top, bottom}) {
            Vector3 n = Vector3::Cross(q - p, tip - p);
            // The origin is inside the solid, so the sum of a face's corners points outward and
            // shows whether the normal must be flipped.
            if (Vector3::Dot(n, p + q + tip) < 0) n = -n;  // flat faces: one normal each
            uint32_t a = AddVertex(m, p, n), b = AddVertex(m, q, n), c = AddVertex(m, tip, n);
            AddTriangle(m, a, b, c);
        }
    }
    return m;
}

MeshData MakeMesh(MeshId id) {
    switch (id) {
        case MeshId::Box: return MakeBox();
        // Low-poly on purpose: a crowd of figures is vertex-bound on software GL.
        case MeshId::Sphere: return MakeSphere(8, 6);
        case MeshId::Capsule: return MakeCapsule(8, 6);
        case MeshId::Cylinder: return MakeCylinder(10);
        case MeshId::Cone: return MakeCone(10);
        case MeshId::Plane: return MakePlane();
        case MeshId::Octahedron: return MakeOctahedron();
        case MeshId::Count: break;
    }
    // Count is not a mesh; it yields an empty one.
    return {};
}

}  // namespace eng::render
