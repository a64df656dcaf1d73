#pragma once
// Procedural meshes: positions and normals, indexed triangles, every triangle wound
// so that its geometric normal (cross product of its edges, engine space) points
// out of the solid. GL-free so that tests can check the geometry.
#include <cstdint>
#include <vector>

#include "platform/core/vector3.h"

namespace eng::render {

struct MeshData {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<uint32_t> indices;

    size_t triangleCount() const { return indices.size() / 3; }
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;
};

// Mesh slots the renderer keeps one GPU buffer for; figures are assembled from them.
enum class MeshId : int { Box, Sphere, Capsule, Cylinder, Cone, Plane, Octahedron, Count };

MeshData MakeBox();                               // 1 x 1 x 1, centred
MeshData MakeSphere(int segments, int rings);     // diameter 1
MeshData MakeCapsule(int segments, int rings);    // 1 wide, 2 tall
MeshData MakeCylinder(int segments);              // diameter 1, 2 tall
MeshData MakeCone(int segments);                  // base at y = -0.5, tip at 0.5, diameter 1
MeshData MakePlane();                             // 1 x 1 on x/z, normal up
MeshData MakeOctahedron();                        // 0.5 across, 1 tall
MeshData MakeMesh(MeshId id);

}  // namespace eng::render
