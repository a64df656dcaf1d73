/*
 * Draws the scene of one frame with OpenGL: lit figures and props, pictures of far figures, blob
 * shadows, trails and particles. Draw first walks the active visuals and only gathers: AddVisual,
 * AddParticles and AddTrail fill per-frame lists in Impl, using the eye and frustum planes set
 * just before. It then draws in a fixed order: lit parts, silhouettes, pictures, and last the
 * blended effects, which test depth but do not write it. New pictures are taken in the middle of
 * the frame, after the light uniforms are set and before the camera uniforms, because taking them
 * overwrites the latter. A current GL context is needed from construction to destruction.
 */
#include "platform/render/scene_renderer.h"

// [SECTION] Shaders
// [SECTION] Meshes on the GPU
// [SECTION] Instances of one frame (figures, animation)
// [SECTION] Far figures as pictures
// [SECTION] Effects (shadows, particles, trails)
// [SECTION] Draw
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "platform/render/figure_impostors.h"
#include "platform/render/figures.h"
#include "platform/render/gl_util.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/visual.h"
#include "platform/ui/camera.h"

namespace eng::render {

namespace {

// [SECTION] Shaders

// Lit per vertex: the figures are low-poly, and a software rasteriser spends its time
// per pixel, so the fragment stage only passes the colour on.
const char* kLitVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform vec3 uCamPos;
uniform float uFog;
out vec3 vColor;
flat out float vFade;
void main() {
    vFade = iParams.z;
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vec4 w = M * vec4(aPos, 1.0);
    // Rotation x scale: the inverse transpose is the matrix itself with 1/s^2 per axis.
    vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
    vec3 n = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-8))));
    float ndl = max(dot(n, uToSun), 0.0);
    // Sky light from above, bounce light from the ground below.
    vec3 ambient = mix(uAmbient * 0.55, uAmbient, n.y * 0.5 + 0.5);
    vec3 lit = iColor.rgb * (ambient + uSunColor * ndl);
    vec3 toCam = uCamPos - w.xyz;
    float dist = length(toCam);
    float rim = 1.0 - max(dot(n, toCam / max(dist, 1e-4)), 0.0);
    lit += rim * rim * rim * 0.18 * uSky;
    lit = mix(lit, iColor.rgb, iParams.y);
    lit = mix(lit, vec3(1.0), iParams.x);
    float fog = clamp((dist - 60.0) / 140.0, 0.0, 0.85) * uFog;
    vColor = mix(lit, uSky, fog);
    gl_Position = uViewProj * w;
}
)";

// A faded shape leaves out pixels in a 4 x 4 ordered pattern: see-through without
// sorting or blending.
const char* kLitFS = R"(#version 330 core
in vec3 vColor;
flat in float vFade;
out vec4 fragColor;
const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
void main() {
    if (vFade > 0.0) {
        ivec2 p = ivec2(gl_FragCoord.xy) & 3;
        if ((kBayer[p.y * 4 + p.x] + 0.5) / 16.0 < vFade) discard;
    }
    fragColor = vec4(vColor, 1.0);
}
)";

// A unit quad on the ground per shadow: (x, z, radius, alpha).
const char* kShadowVS = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iShadow;  // per vertex: its quad's
uniform mat4 uViewProj;
uniform float uGround;
out vec2 vLocal;
out float vAlpha;
void main() {
    vLocal = aCorner;
    vAlpha = iShadow.w;
    vec3 p = vec3(iShadow.x + aCorner.x * iShadow.z, uGround + 0.015, iShadow.y + aCorner.y * iShadow.z);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Full strength out to 0.45 of the radius, then a soft edge that reaches zero at 1. The quad's
// corners lie further out, up to 1.41, and are discarded.
const char* kShadowFS = R"(#version 330 core
in vec2 vLocal;
in float vAlpha;
out vec4 fragColor;
void main() {
    float d = length(vLocal);
    float a = vAlpha * (1.0 - smoothstep(0.45, 1.0, d));
    if (a <= 0.002) discard;
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Camera-facing quads: (centre, size) and a colour.
const char* kParticleVS = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
void main() {
    vLocal = aCorner;
    vColor = iColor;
    vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (iPosSize.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// The same round falloff as the shadow, starting at 0.3 and scaled by the particle's own alpha, so
// no texture is needed.
const char* kParticleFS = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vLocal);
    float a = vColor.a * (1.0 - smoothstep(0.3, 1.0, d));
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Trail ribbons: plain coloured triangles.
const char* kTrailVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The taper along the ribbon comes from the vertex alphas that AddTrail writes, blended across
// each triangle.
const char* kTrailFS = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Far figures: a quad in the camera's plane showing the part of an atlas tile the
// figure can cover. iCentreFlash: the quad's centre and the hit flash; iTileHalf:
// the tile's column and row, the quad's half width and height (metres); iUVHalf:
// the same halves in tiles. The fog is the lit shader's, per figure.
const char* kImpostorVS = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreFlash;
layout(location = 2) in vec4 iTileHalf;
layout(location = 3) in vec2 iUVHalf;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamPos;
uniform float uTiles;
out vec2 vUV;
out float vFlash;
out float vFog;
void main() {
    vec3 p = iCentreFlash.xyz + uRight * (aCorner.x * iTileHalf.z) + uUp * (aCorner.y * iTileHalf.w);
    vUV = (iTileHalf.xy + 0.5 + aCorner * iUVHalf) / uTiles;
    vFlash = iCentreFlash.w;
    vFog = clamp((length(uCamPos - iCentreFlash.xyz) - 60.0) / 140.0, 0.0, 0.85);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// The atlas is cleared to transparent black, so filtered texels carry colour times
// coverage: dividing by the coverage gives the figure's colour back at its edges.
const char* kImpostorFS = R"(#version 330 core
in vec2 vUV;
in float vFlash;
in float vFog;
uniform sampler2D uAtlas;
uniform vec3 uSky;
out vec4 fragColor;
void main() {
    vec4 t = texture(uAtlas, vUV);
    if (t.a < 0.5) discard;
    vec3 c = mix(t.rgb / t.a, vec3(1.0), vFlash);
    fragColor = vec4(mix(c, uSky, vFog), 1.0);
}
)";

// One part of one figure, 96 bytes. The order of the fields is the vertex layout of attributes 2
// to 7, sixteen bytes each, so a change here must be made in Upload, DrawBatches and kLitVS as
// well.
struct Instance {
    float model[16];
    float color[4];
    float params[4];  // x: hit flash, y: emission, z: fade
};

// Read by kShadowVS as a single vec4, so the four floats must stay in this order.
struct ShadowInstance {
    float x, z, radius, alpha;
};

// Centre and flash travel as one vec4, tile and half as the next, uvHalf as a vec2; the attribute
// offsets in the Impl constructor depend on this order.
struct ImpostorInstance {
    float centre[3];
    float flash;
    float tile[2];    // column, row
    float half[2];    // the quad's half width and height, metres
    float uvHalf[2];  // the same in tiles
};

// Quads go to the GPU as plain triangles, each vertex carrying its quad's values:
// Mesa's software GL runs its whole vertex pipeline once per instance, which costs
// far more than the six vertices of a quad.
template <class Q>
struct QuadVertex {
    // Comes first, at offset 0, and runs from -1 to 1 on both axes, so the half sizes in Q scale
    // it directly.
    float corner[2];
    Q quad;
};

// Replaces the content of `out` with six vertices per quad, so 10 quads give 60. The quad's values
// are repeated in each vertex, which is why these buffers need no attribute divisor.
template <class Q>
void ExpandQuads(const std::vector<Q>& quads, std::vector<QuadVertex<Q>>& out) {
    static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    out.clear();
    out.reserve(quads.size() * 6);
    for (const Q& q : quads)
        for (const auto& c : kCorners) out.push_back({{c[0], c[1]}, q});
}

// Unlike shadows and pictures, particles are drawn instanced: this is stored once per particle and
// the corners come from quadVbo.
struct ParticleInstance {
    float pos[3];
    float size;
    float color[4];
};

// World-space position and colour; the ribbon is already turned to the camera on the CPU.
struct TrailVertex {
    float pos[3];
    float color[4];
};

// Scrambles the bits of v into a number from 0 up to but not including 1. The same input gives the
// same result, which lets particles and walk phases look random without storing anything.
float Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    // 24 bits fit a float exactly, so the largest result is 0xFFFFFF / 0x1000000, just under 1,
    // and never rounds up to it.
    return static_cast<float>(v & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// Main and Accent come from the visual; the other slots are fixed colours shared by all shapes.
Color SlotColor(Color main, Color accent, PartColor slot) {
    switch (slot) {
        case PartColor::Main: return main;
        case PartColor::Accent: return accent;
        case PartColor::Skin: return {0.96f, 0.78f, 0.64f, 1};
        case PartColor::Dark: return {0.13f, 0.12f, 0.15f, 1};
        case PartColor::White: return {0.97f, 0.97f, 0.97f, 1};
        case PartColor::Gold: return {1.0f, 0.8f, 0.25f, 1};
    }
    // Reached only by a value outside the enum.
    return main;
}

// A figure part's matrices, worked out once per shape: limbs as the part about its
// joint, so that a frame only multiplies in the limb's swing.
struct PreparedPart {
    MeshId mesh;
    PartColor color;
    PartRole role;
    Mat4 local;      // static parts: the whole pose
    Mat4 toJoint;    // limbs: translation to the joint
    Mat4 fromJoint;  // limbs: the part's pose relative to the joint
    bool detail;
};

// The table is built for all shapes on the first call and then kept, so the returned reference
// stays valid. Its size is taken from Trail: a shape numbered above Trail would index past the
// end.
const std::vector<PreparedPart>& PreparedPartsOf(VisualShape shape) {
    static std::vector<std::vector<PreparedPart>> table = [] {
        std::vector<std::vector<PreparedPart>> t(static_cast<size_t>(VisualShape::Trail) + 1);
        for (size_t i = 0; i < t.size(); ++i)
            for (const FigurePart& p : PartsOf(static_cast<VisualShape>(i))) {
                // Rotation and scale without the position. Moved by position - joint, it puts the
                // joint at the origin, where a limb can be turned; toJoint then moves it back.
                // With no swing, toJoint * fromJoint equals local.
                Mat4 shapeM = Mat4::TRS({}, Quaternion::Euler(p.euler), p.scale);
                t[i].push_back({p.mesh, p.color, p.role, Mat4::TRS(p.position, Quaternion::Euler(p.euler), p.scale),
                                Mat4::Translation(p.joint), Mat4::Translation(p.position - p.joint) * shapeM, p.detail});
            }
        return t;
    }();
    return table[static_cast<size_t>(shape)];
}

// How far each leg swings forward and back while a figure runs (radians).
constexpr float kLegSwing = 0.55f;

using Batches = std::array<std::vector<Instance>, static_cast<size_t>(MeshId::Count)>;

// Changes whenever the light the pictures of far figures were taken in changes.
uint64_t LightKey(std::initializer_list<float> values) {
    // Each value is mixed in by XOR and multiply, so their order matters as well as their content.
    uint64_t h = 1469598103934665603ULL;
    for (float f : values) {
        uint32_t bits = 0;
        // Works on the exact bits: the slightest change of a value counts as new light.
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ULL;
    }
    return h;
}

// Radius around the object's origin that holds the whole shape at scale 1.
float BoundingRadius(VisualShape s) {
    // Used for culling and for the distance at which small parts are left out. A shape reaching
    // beyond its radius would vanish at the screen's edge while still partly in view.
    switch (s) {
        case VisualShape::Boss: return 4.0f;
        case VisualShape::Brute: return 2.6f;
        case VisualShape::Hero:
        case VisualShape::Enemy: return 2.0f;
        case VisualShape::Plane: return 0.75f;
        default: return 1.2f;
    }
}

}  // namespace

// [SECTION] Meshes on the GPU

struct SceneRenderer::Impl {
    // The vertex array remembers the index buffer and the attribute layout, so a draw binds the
    // vao and needs just the index count besides.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    std::array<GpuMesh, static_cast<size_t>(MeshId::Count)> meshes{};
    // One list of instances per MeshId. Parts of different figures that use the same mesh share a
    // list and so a draw call.
    Batches batches;
    // Shapes drawn as a silhouette where hidden: drawn after the rest, once flat where
    // the depth test fails and once normally (see Draw).
    Batches silhouetteBatches;
    Batches silhouetteFlat;
    // Members are constructed before the constructor body runs, and Upload relies on that: it
    // already points the mesh attributes at this buffer.
    StreamBuffer instanceBuffer{GL_ARRAY_BUFFER};
    StreamBuffer shadowBuffer{GL_ARRAY_BUFFER};
    StreamBuffer particleBuffer{GL_ARRAY_BUFFER};
    StreamBuffer trailBuffer{GL_ARRAY_BUFFER};
    GLuint quadVbo = 0;
    GLuint shadowVao = 0, particleVao = 0, trailVao = 0;
    GLuint lit = 0, shadow = 0, particle = 0, trail = 0;
    std::vector<ShadowInstance> shadows;
    std::vector<QuadVertex<ShadowInstance>> shadowVertices;
    // Two lists because the two blend modes are drawn in separate passes.
    std::vector<ParticleInstance> particlesAlpha, particlesAdd;
    std::vector<TrailVertex> trails;

    // Far figures as pictures (see figure_impostors.h): the atlas texture is made at
    // the first picture taken.
    StreamBuffer impostorBuffer{GL_ARRAY_BUFFER};
    GLuint impostorVao = 0, impostor = 0;
    // Zero until EnsureAtlas makes them; atlasTexture is the one tested.
    GLuint atlasTexture = 0, atlasFbo = 0, atlasDepth = 0;
    ImpostorAtlas atlas;
    // A figure shorter than this many pixels on screen may become a picture; 0 turns pictures off.
    float impostorPixels = 48.0f;
    // The camera's direction and rotation of this frame, set by Draw, which Bake uses to take its
    // pictures.
    Vector3 viewDir{0, 0, 1};
    Quaternion viewRot;

    // Builds the programs, uploads every mesh once and records one vertex array per kind of
    // effect. The attribute numbers must match the layout locations in the shaders above.
    Impl() {
        lit = BuildProgram("lit", kLitVS, kLitFS);
        shadow = BuildProgram("shadow", kShadowVS, kShadowFS);
        particle = BuildProgram("particle", kParticleVS, kParticleFS);
        trail = BuildProgram("trail", kTrailVS, kTrailFS);
        impostor = BuildProgram("impostor", kImpostorVS, kImpostorFS);
        for (int i = 0; i < static_cast<int>(MeshId::Count); ++i) Upload(static_cast<MeshId>(i));

        // Two triangles as six corners without indices, the same corners as in ExpandQuads; used
        // for particles.
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glGenBuffers(1, &quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);

        glGenVertexArrays(1, &shadowVao);
        glBindVertexArray(shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer.id());
        glEnableVertexAttribArray(0);
        // The corner is at offset 0 and the four shadow values follow it. Both advance with each
        // vertex, as ExpandQuads repeats them.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex<ShadowInstance>), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex<ShadowInstance>),
                              reinterpret_cast<void*>(offsetof(QuadVertex<ShadowInstance>, quad)));

        glGenVertexArrays(1, &particleVao);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, particleBuffer.id());
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
        // A divisor of 1 moves this attribute on once per particle, while the corner in attribute
        // 0 moves on with each vertex.
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
        glVertexAttribDivisor(2, 1);

        glGenVertexArrays(1, &trailVao);
        glBindVertexArray(trailVao);
        glBindBuffer(GL_ARRAY_BUFFER, trailBuffer.id());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                              reinterpret_cast<void*>(offsetof(TrailVertex, color)));

        using IV = QuadVertex<ImpostorInstance>;
        glGenVertexArrays(1, &impostorVao);
        glBindVertexArray(impostorVao);
        glBindBuffer(GL_ARRAY_BUFFER, impostorBuffer.id());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(IV), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(IV), reinterpret_cast<void*>(offsetof(IV, quad)));
        glEnableVertexAttribArray(2);
        // The offset is the sum of two: the quad within the vertex, then the tile within the quad.
        // This vec4 also covers `half`, which follows `tile`.
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(IV),
                              reinterpret_cast<void*>(offsetof(IV, quad) + offsetof(ImpostorInstance, tile)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(IV),
                              reinterpret_cast<void*>(offsetof(IV, quad) + offsetof(ImpostorInstance, uvHalf)));
        glBindVertexArray(0);
    }

    ~Impl() {
        for (GpuMesh& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        glDeleteVertexArrays(1, &shadowVao);
        glDeleteVertexArrays(1, &particleVao);
        glDeleteVertexArrays(1, &trailVao);
        glDeleteVertexArrays(1, &impostorVao);
        glDeleteBuffers(1, &quadVbo);
        // Framebuffer, depth buffer and texture are made together, so one test serves for the
        // three.
        if (atlasTexture) {
            glDeleteFramebuffers(1, &atlasFbo);
            glDeleteRenderbuffers(1, &atlasDepth);
            glDeleteTextures(1, &atlasTexture);
        }
        for (GLuint p : {lit, shadow, particle, trail, impostor}) glDeleteProgram(p);
    }

    // Sends one mesh to the GPU for good: position and normal interleaved, 24 bytes a vertex. The
    // pointers for attributes 2 to 7 set here start at instance 0; DrawBatches sets them again for
    // each draw.
    void Upload(MeshId id) {
        MeshData data = MakeMesh(id);
        std::vector<float> interleaved;
        interleaved.reserve(data.positions.size() * 6);
        for (size_t i = 0; i < data.positions.size(); ++i) {
            Vector3 p = data.positions[i], n = data.normals[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        GpuMesh& m = meshes[static_cast<size_t>(id)];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        glGenBuffers(1, &m.ibo);
        // Bound while the vertex array is bound, so the vao keeps it; DrawBatches never binds an
        // index buffer itself.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        // Instance attributes come from the shared instance buffer, bound per draw.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.id());
        // Attributes 2 to 5 are the columns of the model matrix, 6 the colour and 7 the
        // parameters. Attribute 6, for example, starts at byte (6 - 2) * 16 = 64.
        for (GLuint a = 2; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>((a - 2) * 16));
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
    }

    // [SECTION] Instances of one frame (figures, animation)

    struct Pose {
        // Also chooses the stride picture of a far figure. The arms swing against it, at a smaller
        // angle.
        float legSwing = 0;  // radians, + is the left leg forward
        float bob = 0;
        bool aimLeft = false, aimRight = false, armsUp = false;
        // How far the colour is mixed towards white, from 0 to 1.
        float flash = 0;
        float spin = 0;  // degrees about y
    };

    // A far figure waiting for ResolveImpostors. It keeps enough to be drawn either way, as a
    // picture or from its parts, because whether its look gets a slot is known only after the
    // whole scene has been gathered.
    struct PendingImpostor {
        Visual* visual;
        Mat4 root;  // for the figure's parts when its look gets no slot
        Pose pose;
        size_t look;  // into frameLooks
        int heading, stride;
        Vector3 centre;
        float scale;
        ImpostorFrame frame;
    };
    // The different looks of this frame, each once. Index i here and in frameLookColours is the
    // same look, and PendingImpostor::look points into both.
    std::vector<PendingImpostor> pending;
    std::vector<ImpostorLook> frameLooks;
    std::vector<const Visual*> frameLookColours;  // the first figure of each look: its colours
    std::vector<ImpostorInstance> impostors;
    std::vector<QuadVertex<ImpostorInstance>> impostorVertices;
    Batches bakeBatches;

    // Works out this frame's pose and advances the timers kept in the visual's draw state, so it
    // should run once per frame for each visual. Without an animator the figure stands still,
    // though a running flash still fades.
    static Pose Animate(Visual& v, double time, float dt) {
        Pose pose;
        Visual::DrawState& ds = v.drawState();
        // Counted down before new hits are looked at, so a flash started below gets its full time.
        ds.flash = std::max(0.0f, ds.flash - dt);
        if (Animator* a = v.animator.get()) {
            bool running = a->GetBool("Run") || a->GetBool("Running") || a->GetFloat("Speed") > 0.1f;
            if (running && IsFigure(v.shape)) {
                // The phase comes from the object's address: it is stable while the object lives
                // and differs between figures, so a crowd does not march in step.
                float phase = Hash(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&v) >> 4)) * 6.283f;
                float s = std::sin(static_cast<float>(time) * 11.0f + phase);
                pose.legSwing = s * kLegSwing;
                // The absolute value makes the body rise twice in each full cycle, once per step.
                pose.bob = std::fabs(s) * 0.06f;
            }
            pose.aimLeft = a->GetBool("LeftAim");
            pose.aimRight = a->GetBool("RightAim");
            pose.armsUp = a->GetLayerWeight(3) > 0.5f || a->GetBool("Spawn");
            // A new "Hit" since the last frame starts the flash.
            int hits = a->TriggerCount("Hit");
            // A negative count means that none has been recorded yet, so triggers from before the
            // first frame do not flash. Going from 2 to 3 does.
            if (ds.hitCount >= 0 && hits > ds.hitCount) ds.flash = 0.12f;
            ds.hitCount = hits;
        }
        pose.flash = ds.flash > 0 ? 0.75f : 0.0f;
        // Half a turn takes a little over a second. The remainder is taken in double before the
        // cast, so the turning stays smooth when `time` has grown large.
        if (v.shape == VisualShape::Coin || v.shape == VisualShape::Gem) pose.spin = static_cast<float>(std::fmod(time * 160.0, 360.0));
        return pose;
    }

    // The turn that takes a hanging limb from straight down to the angle a, with positive angles
    // moving it towards +z, the figure's front.
    static Quaternion Swing(float a) { return Quaternion::FromToRotation({0, -1, 0}, {0, -std::cos(a), std::sin(a)}); }

    // The four limb rotations of a pose: legs left, right, then arms left, right.
    static std::array<Mat4, 4> LimbRotations(const Pose& pose) {
        const Vector3 down{0, -1, 0};
        std::array<Mat4, 4> r;
        r[0] = Mat4::Rotation(Swing(pose.legSwing));
        r[1] = Mat4::Rotation(Swing(-pose.legSwing));
        for (int side = 0; side < 2; ++side) {
            bool left = side == 0;
            Quaternion q;
            // Raised arms win over aiming, and aiming over the walk. Each arm aims by itself, so
            // one can point ahead while the other swings.
            if (pose.armsUp) q = Quaternion::FromToRotation(down, {left ? -0.45f : 0.45f, 0.9f, 0.1f});
            else if (left ? pose.aimLeft : pose.aimRight) q = Quaternion::FromToRotation(down, {0, 0.05f, 1});
            else q = Swing((left ? -pose.legSwing : pose.legSwing) * 0.7f);
            r[2 + side] = Mat4::Rotation(q);
        }
        return r;
    }

    // Frustum planes (a, b, c, d) of the view-projection, pointing inwards.
    std::array<std::array<float, 4>, 6> planes{};
    // Takes the planes straight from the matrix: the last row plus or minus each of the first
    // three gives left and right, bottom and top, near and far.
    void SetFrustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int sign = 0; sign < 2; ++sign) {
                auto& p = planes[static_cast<size_t>(i * 2 + sign)];
                float k = sign ? -1.0f : 1.0f;
                for (int c = 0; c < 4; ++c) p[static_cast<size_t>(c)] = vp.at(3, c) + k * vp.at(i, c);
                // Scaled to unit normals, so that a plane's value at a point is a distance in
                // metres, which Visible compares with a radius.
                float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (len > 0) for (float& v : p) v /= len;
            }
    }
    // Pixels per metre at distance 1 (the view's height over its tangent), and the eye.
    float pixelsPerMetre = 600.0f;
    Vector3 eye{};
    // False only when the sphere lies entirely behind one plane. A sphere near a corner of the
    // frustum can pass without being in view, which costs a draw but loses nothing.
    bool Visible(Vector3 c, float r) const {
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }

    // The instances of a shape's parts at `root` in `pose`, into `out`; the count.
    static int AddParts(const std::vector<PreparedPart>& parts, const Mat4& root, const Pose& pose, bool animated,
                        bool small, const Visual& colours, float flash, Batches& out) {
        std::array<Mat4, 4> limbs;
        if (animated) limbs = LimbRotations(pose);
        int drawn = 0;
        for (const PreparedPart& p : parts) {
            // Skipped before counting, so the returned number is what was really queued.
            if (small && p.detail) continue;
            ++drawn;
            Mat4 m;
            int limb = p.role == PartRole::LegLeft    ? 0
                       : p.role == PartRole::LegRight ? 1
                       : p.role == PartRole::ArmLeft  ? 2
                       : p.role == PartRole::ArmRight ? 3
                                                      : -1;
            // Read from right to left: place the part relative to its joint, swing it, move it
            // back to the joint, then into the world. A limb without animation takes the
            // ready-made pose like any other part.
            if (animated && limb >= 0) m = root * (p.toJoint * (limbs[static_cast<size_t>(limb)] * p.fromJoint));
            else m = root * p.local;
            Instance inst;
            // Both sides are column-major, so the sixteen floats are copied as they are and become
            // the shader's four column vectors.
            std::copy(std::begin(m.m), std::end(m.m), inst.model);
            Color c = SlotColor(colours.color, colours.accent, p.color);
            inst.color[0] = c.r;
            inst.color[1] = c.g;
            inst.color[2] = c.b;
            inst.color[3] = 1.0f;
            inst.params[0] = flash;
            inst.params[1] = colours.emission;
            // Clamped because the fragment shader compares it with a 4 x 4 pattern: at 0.5, half
            // of the sixteen pixels are left out; at 1, all of them.
            inst.params[2] = std::clamp(colours.fade, 0.0f, 1.0f);
            inst.params[3] = 0.0f;
            out[static_cast<size_t>(p.mesh)].push_back(inst);
        }
        return drawn;
    }

    // Handles one solid shape: poses it, culls it, adds its shadow, and then queues it as a
    // picture, as plain parts or as a silhouette with flat copies.
    void AddVisual(Visual& v, double time, float dt, const Lighting* light, FrameStats& stats) {
        const std::vector<PreparedPart>& parts = PreparedPartsOf(v.shape);
        Transform& t = v.transform();
        Vector3 worldPos = t.position();
        Vector3 worldScale = t.lossyScale();
        // The largest axis is used, since the bounding sphere must hold the shape however it is
        // turned; fabs covers mirrored scales.
        float maxScale = std::max({std::fabs(worldScale.x * v.scale.x), std::fabs(worldScale.y * v.scale.y),
                                   std::fabs(worldScale.z * v.scale.z)});
        float radius = BoundingRadius(v.shape) * maxScale;
        // A plane has no height, so its vertical scale must not widen the sphere. The 0.75 is just
        // above half the diagonal of a unit square, 0.707.
        if (v.shape == VisualShape::Plane) radius = 0.75f * std::max(std::fabs(worldScale.x * v.scale.x), std::fabs(worldScale.z * v.scale.z));
        Vector3 centre = worldPos + t.rotation() * Vector3::Scale(worldScale, v.offset);
        // The pose still advances off screen (flash timers), but nothing is drawn.
        Pose pose = Animate(v, time, dt);
        if (!Visible(centre, radius + Vector3::Distance(centre, worldPos))) return;
        Quaternion worldRot = t.rotation();
        Quaternion local = v.rotation;
        // Multiplied on the right, so the spin is about the shape's own y axis, before its set
        // rotation tilts it.
        if (pose.spin != 0.0f) local = local * Quaternion::Euler(0, pose.spin, 0);
        // The object's transform comes first and the visual's own inside it, so offset and bob are
        // in the object's space and grow with its scale.
        Mat4 root = Mat4::TRS(worldPos, worldRot, worldScale) *
                    Mat4::TRS(v.offset + Vector3{0, pose.bob, 0}, local, v.scale);
        if (v.castShadow && !parts.empty()) {
            float r = ShadowRadius(v.shape) * std::max(std::fabs(worldScale.x * v.scale.x), std::fabs(worldScale.z * v.scale.z));
            float ground = light ? light->groundHeight : 0.0f;
            // Height above the ground, which drives the size and strength of the shadow.
            float h = worldPos.y + v.offset.y - ground;
            // Shapes more than half a metre below the ground cast none.
            if (r > 0.0f && h > -0.5f) {
                // Fades with height: 0.42 on the ground, 0.21 at 6 m, and from about 10 m up it
                // stays at 0.063. The radius grows by 4 percent per metre.
                float alpha = 0.42f * std::clamp(1.0f - h / 12.0f, 0.15f, 1.0f);
                shadows.push_back({worldPos.x + v.offset.x, worldPos.z + v.offset.z, r * (1.0f + h * 0.04f), alpha});
            }
        }
        // The floor keeps the size tests below meaningful when the eye is inside the figure.
        const float distance = std::max(0.1f, Vector3::Distance(centre, eye));
        // Figures a few dozen pixels tall leave out their small parts.
        bool small = radius * pixelsPerMetre < 45.0f * distance;
        // Tried before parts are queued; on success the figure adds no instances here, and
        // ResolveImpostors finishes it.
        if (AddImpostor(v, root, worldRot * local, Vector3::Scale(worldScale, v.scale), pose, distance)) return;
        if (!v.silhouette) {
            stats.instances += AddParts(parts, root, pose, IsFigure(v.shape), small, v, pose.flash, batches);
            return;
        }
        std::array<size_t, static_cast<size_t>(MeshId::Count)> before{};
        // The lists are shared by all silhouetted shapes, so the sizes before adding mark where
        // this one's instances begin, and just those are copied.
        for (size_t i = 0; i < before.size(); ++i) before[i] = silhouetteBatches[i].size();
        stats.instances += AddParts(parts, root, pose, IsFigure(v.shape), small, v, pose.flash, silhouetteBatches);
        // The flat copies: one even, unlit colour.
        for (size_t i = 0; i < before.size(); ++i)
            for (size_t k = before[i]; k < silhouetteBatches[i].size(); ++k) {
                Instance flat = silhouetteBatches[i][k];
                flat.color[0] = v.silhouetteColor.r;
                flat.color[1] = v.silhouetteColor.g;
                flat.color[2] = v.silhouetteColor.b;
                // No flash and full emission: kLitVS then replaces the lit colour by the plain
                // one, so the silhouette shows no shading. Fog still applies to it, and fade is
                // copied along.
                flat.params[0] = 0.0f;
                flat.params[1] = 1.0f;
                silhouetteFlat[i].push_back(flat);
            }
    }

    // [SECTION] Far figures as pictures

    // Queues a far figure for a picture: an upright figure, evenly scaled, in its
    // walk (an aim or a raised pose keeps its parts), shorter on screen than the
    // setting allows. False: draw its parts.
    bool AddImpostor(Visual& v, const Mat4& root, Quaternion rotation, Vector3 scale, const Pose& pose, float distance) {
        std::optional<ImpostorFrame> frame = ImpostorFrameOf(v.shape);
        // The pictures show walking strides and nothing else, so other arm poses need the parts.
        if (!frame || impostorPixels <= 0.0f || pose.aimLeft || pose.aimRight || pose.armsUp) return false;
        const float s = scale.y;
        // One picture can only be enlarged evenly, so x and z may differ from y by at most 2
        // percent. Written as !(s > 0) the test also turns away NaN.
        if (!(s > 0.0f) || std::fabs(scale.x - s) > 0.02f * s || std::fabs(scale.z - s) > 0.02f * s) return false;
        const Vector3 forward = rotation * Vector3::forward();
        // The pictures are of upright figures turned about the vertical; a forward direction
        // tilted by more than about 11.5 degrees fails.
        if (std::fabs(forward.y) > 0.2f) return false;
        const float extent = frame->extent * s;
        // Compares the size on screen without dividing. With an extent of 2 m, 935 pixels per
        // metre and a limit of 48, figures further than about 39 m become pictures.
        if (extent * pixelsPerMetre >= impostorPixels * distance) return false;
        const ImpostorLook look = LookOf(v.shape, v.color, v.accent, v.emission);
        size_t index = 0;
        while (index < frameLooks.size() && !(frameLooks[index] == look)) ++index;
        // A new look remembers the first figure that has it, whose colours Bake will use. Later
        // figures of the same look share the index and so the pictures.
        if (index == frameLooks.size()) {
            frameLooks.push_back(look);
            frameLookColours.push_back(&v);
        }
        // The heading as seen along the ray to the figure: at the edge of the view that
        // is up to half the field of view off the camera's own direction.
        const Vector3 centre = root.TransformPoint({0, frame->centreY, 0});
        pending.push_back({&v, root, pose, index, ImpostorHeading(forward, centre - eye),
                           ImpostorStride(pose.legSwing, kLegSwing), centre, s,
                           *frame});
        return true;
    }

    // Makes the texture, its depth buffer and the framebuffer around them on first use. Throws
    // RenderError when the driver refuses the combination; ResolveImpostors catches it.
    void EnsureAtlas() {
        if (atlasTexture) return;
        const int size = kImpostorTilePixels * kImpostorAtlasTiles;
        glGenTextures(1, &atlasTexture);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        // Four levels: a tile keeps a margin round its figure down to the smallest.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
        // Allocates storage without content; Bake clears a look's part before drawing into it.
        for (int level = 0; level <= 3; ++level)
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size >> level, size >> level, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // A shrunken picture reads one texel of one level; an enlarged one is smoothed.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &atlasDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, atlasDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
        // The caller may be drawing into a framebuffer of its own, so the binding is read and put
        // back and not assumed to be 0.
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &atlasFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, atlasFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlasTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, atlasDepth);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // Put back before the status is judged, so the throw leaves the caller's binding as it was
        // too.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw RenderError("the picture atlas of far figures cannot be drawn into (framebuffer status " +
                              std::to_string(status) + ")");
    }

    // Takes the pictures of one look into its slot: every heading and stride, seen
    // along the camera's direction (orthographic, so a picture fits any place on
    // screen), lit as this frame is (the lit program's light is set), without fog.
    int Bake(int slot, const ImpostorLook& look, const Visual& colours) {
        // Dereferenced without a test: looks are queued by AddImpostor, which has already turned
        // away shapes that have no frame.
        const ImpostorFrame frame = *ImpostorFrameOf(look.shape);
        const float e = frame.extent;
        const Vector3 right = viewRot * Vector3::right(), up = viewRot * Vector3::up();
        // The camera's compass angle in degrees: 0 looking along +z, 90 along +x.
        const float viewYaw = std::atan2(viewDir.x, viewDir.z) * 180.0f / 3.14159265f;
        for (auto& b : bakeBatches) b.clear();
        // All the poses are laid out side by side in one grid and drawn together, so a whole look
        // costs as many draw calls as it uses meshes.
        for (int stride = 0; stride < kImpostorStrides; ++stride)
            for (int heading = 0; heading < kImpostorHeadings; ++heading) {
                // Tiles are asked for as if the slot were 0; the viewport below moves the grid to
                // the real slot.
                const std::array<int, 2> tile = ImpostorTile(0, heading, stride);
                // Places the middle of the figure on the middle of its tile. With an extent of 3,
                // column 2 and row 0 lie 7.5 m to the right and 1.5 m up in the picture plane.
                const Vector3 at = right * ((static_cast<float>(tile[0]) + 0.5f) * e) +
                                   up * ((static_cast<float>(tile[1]) + 0.5f) * e) - Vector3{0, frame.centreY, 0};
                Pose pose;
                pose.legSwing = ImpostorStrideSwing(stride, kLegSwing);
                const Mat4 root = Mat4::TRS(at, Quaternion::Euler(0, ImpostorBakeYaw(heading, viewYaw), 0), {1, 1, 1});
                // Taken with every detail and without a flash: the flash is mixed in per figure by
                // kImpostorFS, so it does not need pictures of its own.
                AddParts(PreparedPartsOf(look.shape), root, pose, true, false, colours, 0.0f, bakeBatches);
            }
        // Straight back from the origin, so the grid starts at the corner of the orthographic
        // window. The figures lie around depth 100, in the middle of the range from 1 to 200.
        const Vector3 bakeEye = viewDir * -100.0f;
        const Mat4 vp = Mat4::Ortho(0, e * static_cast<float>(kImpostorAtlasTiles), 0, e * kImpostorRowsPerLook, 1.0f, 200.0f) *
                        Mat4::View(bakeEye, viewRot);
        const int px = kImpostorTilePixels;
        // A slot is a band across the full width of the atlas, a fixed number of tile rows high.
        const int y0 = slot * kImpostorRowsPerLook * px, w = px * kImpostorAtlasTiles, h = px * kImpostorRowsPerLook;
        glBindFramebuffer(GL_FRAMEBUFFER, atlasFbo);
        glViewport(0, y0, w, h);
        // glClear ignores the viewport; without the scissor box it would wipe the pictures of the
        // other looks.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, y0, w, h);
        // Transparent black is what kImpostorFS counts on when it divides colour by coverage.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Replaces the camera uniforms of the lit program; Draw sets them again before it draws
        // the scene.
        glUniformMatrix4fv(glGetUniformLocation(lit, "uViewProj"), 1, GL_FALSE, vp.m);
        glUniform3f(glGetUniformLocation(lit, "uCamPos"), bakeEye.x, bakeEye.y, bakeEye.z);
        glUniform1f(glGetUniformLocation(lit, "uFog"), 0.0f);
        const int calls = DrawBatches(bakeBatches);
        glDisable(GL_SCISSOR_TEST);
        return calls;
    }

    // Gives the queued far figures their pictures (taking the new looks' pictures
    // first) or, past the atlas's size, their parts. The lit program is in use with
    // this frame's light; the caller sets the framebuffer, viewport and camera back.
    void ResolveImpostors(FrameStats& stats) {
        impostors.clear();
        if (pending.empty()) return;
        // Made here and not in the constructor, so a scene without far figures pays nothing for
        // the atlas.
        if (!atlasTexture) {
            try {
                EnsureAtlas();
            } catch (const RenderError& e) {
                // A driver that cannot draw into the atlas still draws every figure whole.
                Log::Warningf("{}: far figures are drawn whole", e.what());
                // With the limit at 0, AddImpostor turns figures away from the next frame on, so
                // the atlas is not tried again each frame.
                impostorPixels = 0.0f;
                for (const PendingImpostor& p : pending)
                    stats.instances += AddParts(PreparedPartsOf(p.visual->shape), p.root, p.pose, true, true, *p.visual,
                                                p.pose.flash, batches);
                return;
            }
        }
        // The placements are in the order of frameLooks, so a figure's look index finds its own.
        const std::vector<ImpostorAtlas::Placement> placed = atlas.Place(frameLooks);
        bool baked = false;
        for (size_t i = 0; i < placed.size(); ++i)
            if (placed[i].bake && placed[i].slot) {
                baked = true;
                stats.drawCalls += Bake(*placed[i].slot, frameLooks[i], *frameLookColours[i]);
            }
        // Bake draws into the largest level alone. The smaller ones are made once after the last
        // picture, since the call works on the whole texture.
        if (baked) {
            glBindTexture(GL_TEXTURE_2D, atlasTexture);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        for (const PendingImpostor& p : pending) {
            const ImpostorAtlas::Placement& at = placed[p.look];
            // No room in the atlas: the figure is drawn from its parts as a small one, without its
            // details.
            if (!at.slot) {
                stats.instances += AddParts(PreparedPartsOf(p.visual->shape), p.root, p.pose, true, true, *p.visual,
                                            p.pose.flash, batches);
                continue;
            }
            const std::array<int, 2> tile = ImpostorTile(*at.slot, p.heading, p.stride);
            const ImpostorFrame& f = p.frame;
            // The quad grows with the figure, while the texture halves do not. With a half height
            // of 1, an extent of 2.5 and a scale of 2, the quad reaches 2 m up and down and shows
            // 0.4 of a tile on each side of its middle.
            impostors.push_back({{p.centre.x, p.centre.y, p.centre.z},
                                 p.pose.flash,
                                 {static_cast<float>(tile[0]), static_cast<float>(tile[1])},
                                 {f.halfWidth * p.scale, f.halfHeight * p.scale},
                                 {f.halfWidth / f.extent, f.halfHeight / f.extent}});
        }
        stats.impostors += static_cast<int>(impostors.size());
    }

    // One instanced draw per mesh of `b`, from one upload; the number of draws.
    int DrawBatches(const Batches& b) {
        size_t total = 0;
        for (const auto& list : b) total += list.size();
        // Nothing is uploaded or drawn for an empty set, which is the common case for silhouettes.
        if (total == 0) return 0;
        std::vector<Instance> all;
        all.reserve(total);
        // Joined in the order of MeshId, the same order in which the loop below steps `first`
        // through the buffer.
        for (const auto& list : b) all.insert(all.end(), list.begin(), list.end());
        instanceBuffer.Upload(all.data(), all.size() * sizeof(Instance));
        size_t first = 0;
        int calls = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            size_t n = b[i].size();
            if (n == 0) continue;
            GpuMesh& m = meshes[i];
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.id());
            // OpenGL 3.3 has no starting instance in its draw calls, so the pointers are moved
            // instead: with three boxes in front, the spheres start at byte 3 * 96 = 288.
            for (GLuint a = 2; a <= 7; ++a)
                glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(first * sizeof(Instance) + (a - 2) * 16));
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(n));
            ++calls;
            first += n;
        }
        return calls;
    }

    // [SECTION] Effects (shadows, particles, trails)

    void AddParticles(Visual& v, FrameStats& stats) {
        auto* fx = v.gameObject().GetComponent<ParticleEffect>();
        if (!fx || !fx->isPlaying()) return;
        const ParticleStyle& st = v.particles;
        Vector3 origin = v.transform().TransformPoint(v.offset);
        float elapsed = fx->elapsed();
        // A floor for the lifetime, which is divided by below.
        float life = std::max(0.05f, st.lifetime);
        int count = std::clamp(st.count, 0, 512);
        auto& out = st.additive ? particlesAdd : particlesAlpha;
        // Taken from the component's address, so two effects scatter differently while each one
        // repeats its own pattern from frame to frame.
        uint32_t seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fx) >> 4) * 2654435761U;
        for (int i = 0; i < count; ++i) {
            float age;
            if (fx->loop) {
                // Continuous emission: particle i is born every lifetime, staggered.
                float born = static_cast<float>(i) / static_cast<float>(count) * life;
                if (elapsed < born) continue;
                age = std::fmod(elapsed - born, life);
            } else {
                // A burst: the births are scattered over the first 0.2 s, or 30 percent of a short
                // duration, and each particle lives once.
                age = elapsed - Hash(seed + static_cast<uint32_t>(i) * 3U) * std::min(0.2f, fx->duration * 0.3f);
                if (age < 0.0f || age >= life) continue;
            }
            // Depends on the index and not on the age, so a particle keeps its direction and speed
            // for as long as it lives.
            uint32_t k = seed + static_cast<uint32_t>(i) * 7919U;
            float yaw = Hash(k) * 6.2832f;
            // Spread 0 sends everything straight up, 0.5 fills the upper half sphere and 1 the
            // whole sphere. Choosing the cosine evenly covers the sphere evenly, without crowding
            // at the top.
            float up = 1.0f - Hash(k + 1) * std::clamp(st.spread, 0.0f, 1.0f) * 2.0f;  // cos of the angle from up
            float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
            float speed = st.speed * (0.6f + 0.4f * Hash(k + 2));
            Vector3 dir{side * std::cos(yaw), up, side * std::sin(yaw)};
            // Start, straight flight and half gravity times age squared. The origin is the
            // emitter's present place, so the whole cloud moves along with it.
            Vector3 p = origin + dir * (speed * age) + Vector3{0, 0.5f * st.gravity * age * age, 0};
            // Runs from 1 at birth to 0 at death: the alpha fades out fully while the size shrinks
            // to half.
            float f = 1.0f - age / life;
            ParticleInstance pi{{p.x, p.y, p.z}, st.size * (0.5f + 0.5f * f), {v.color.r, v.color.g, v.color.b, v.color.a * f}};
            out.push_back(pi);
        }
        stats.particles += count;
    }

    // Keeps a history of points in the visual's draw state, newest first with a matching list of
    // ages, and turns it into a ribbon facing the camera.
    void AddTrail(Visual& v, float dt, Vector3 camPos) {
        auto* tr = v.gameObject().GetComponent<eng::Trail>();
        Visual::DrawState& ds = v.drawState();
        // Without a Trail component no points are added, and those already there fade within 0.3
        // s.
        float life = tr ? std::max(0.01f, tr->time) : 0.3f;
        for (float& a : ds.trailAge) a += dt;
        // Points are added at the front, so the oldest are at the back and the loop can stop at
        // the first one young enough. Afterwards no age exceeds life, and the fades below stay at
        // 0 or above.
        while (!ds.trailAge.empty() && ds.trailAge.back() > life) {
            ds.trailAge.pop_back();
            ds.trail.pop_back();
        }
        Vector3 here = v.transform().TransformPoint(v.offset);
        // A new point needs 3 cm of movement, so a resting object does not pile up points and no
        // segment starts with zero length.
        if (tr && tr->emitting && tr->isActiveAndEnabled() && (ds.trail.empty() || Vector3::Distance(ds.trail.front(), here) > 0.03f)) {
            ds.trail.push_front(here);
            ds.trailAge.push_front(0.0f);
        }
        if (tr && ds.trailClears != tr->clearCount()) {
            // Trail::Clear() wipes what was drawn so far.
            ds.trailClears = tr->clearCount();
            // Comes after the push, so the point added in this frame goes as well and the trail
            // starts afresh in the next one.
            ds.trail.clear();
            ds.trailAge.clear();
        }
        if (ds.trail.size() < 2) return;
        for (size_t i = 0; i + 1 < ds.trail.size(); ++i) {
            Vector3 a = ds.trail[i], b = ds.trail[i + 1];
            Vector3 along = b - a;
            // At right angles to both the segment and the line to the camera, so the ribbon shows
            // its full width from any side.
            Vector3 side = Vector3::Cross(along, camPos - a).Normalized() * (v.trailWidth * 0.5f);
            // The same factor narrows the ribbon and fades it: at age 0.1 of a life of 0.5 it has
            // 0.8 of its width and alpha.
            float fa = 1.0f - ds.trailAge[i] / life, fb = 1.0f - ds.trailAge[i + 1] / life;
            Vector3 sa = side * fa, sb = side * fb;
            auto vert = [&](Vector3 p, float alpha) {
                trails.push_back({{p.x, p.y, p.z}, {v.color.r, v.color.g, v.color.b, v.color.a * alpha}});
            };
            // Two triangles per segment. The winding depends on the direction of flight, so trails
            // must be drawn with culling off.
            vert(a - sa, fa), vert(a + sa, fa), vert(b + sb, fb);
            vert(a - sa, fa), vert(b + sb, fb), vert(b - sb, fb);
        }
    }
};

// [SECTION] Draw

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, below Impl, because the unique_ptr needs the complete type to destroy it.
SceneRenderer::~SceneRenderer() = default;

// Negative values count as 0, which makes AddImpostor turn every figure away.
void SceneRenderer::SetImpostorPixels(float pixels) { impl_->impostorPixels = std::max(0.0f, pixels); }

// Returns the remembered camera while it is still active and tagged, and searches again otherwise.
// May return null, and Draw then shows plain sky.
Camera* SceneRenderer::FindCamera(Engine& engine) {
    Camera* c = camera_.get();
    bool valid = c && c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera");
    // A change of scene drops the remembered camera and the waiting time, so the new scene's
    // camera is looked for at once.
    if (engine.activeSceneIndex() != cameraScene_) {
        valid = false;
        cameraSearchCooldown_ = 0;
        cameraScene_ = engine.activeSceneIndex();
    }
    if (valid) return c;
    // Looking for the camera walks the tagged objects: not every frame while there is none.
    if (cameraSearchCooldown_-- > 0) return nullptr;
    c = Camera::main();
    camera_.Reset(c);
    // After a failed search the next 15 calls return null without looking; after a successful one
    // a lost camera is replaced immediately.
    cameraSearchCooldown_ = c ? 0 : 15;
    return c;
}

// Clears to the sky colour, gathers the visuals, then draws them. The counts in `stats` are added
// to, not reset. On return depth writes are on, normal alpha blending is set and no vertex array
// is bound.
void SceneRenderer::Draw(Engine& engine, int width, int height, float dt, FrameStats& stats) {
    Impl& im = *impl_;
    static const Lighting kDefaults;
    const Lighting* light = Lighting::ActiveIn(engine);
    Color sky = light ? light->sky : kDefaults.sky;
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClearDepth(1.0);
    // glClear leaves the depth buffer alone while depth writes are off, so this must come before
    // it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Camera* cam = FindCamera(engine);
    hasCamera_ = cam != nullptr;
    // Leaves the cleared sky on screen. It also keeps a zero height out of the aspect ratio;
    // animations and trails do not advance in such a frame.
    if (!cam || width <= 0 || height <= 0) return;

    Vector3 camPos = cam->transform().position();
    Quaternion camRot = cam->transform().rotation();
    Mat4 view = Mat4::View(camPos, camRot);
    // The far plane is kept at least 0.1 beyond the camera's near plane, so the depth terms of the
    // projection do not divide by zero.
    Mat4 proj = Mat4::Perspective(cam->fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                                  std::max(0.01f, cam->nearClipPlane), std::max(cam->nearClipPlane + 0.1f, cam->farClipPlane));
    viewProj_ = proj * view;
    im.SetFrustum(viewProj_);
    im.eye = camPos;
    // At a height of 1080 and a 60 degree field of view this is 540 / 0.577, about 935; an
    // object's size times this over its distance is its height in pixels.
    im.pixelsPerMetre = static_cast<float>(height) * 0.5f / std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);

    Vector3 toSun = -(light ? light->sunDirection : kDefaults.sunDirection).Normalized();
    // A unit vector has a squared length of 1, so anything under 0.5 means the scene's sun
    // direction could not be normalised; the default sun then takes its place.
    if (toSun.SqrMagnitude() < 0.5f) toSun = -kDefaults.sunDirection.Normalized();
    Color sunC = light ? light->sunColor : kDefaults.sunColor;
    float sunI = light ? light->sunIntensity : 1.0f;
    Color amb = light ? light->ambient : kDefaults.ambient;
    im.viewRot = camRot;
    im.viewDir = camRot * Vector3::forward();
    // Must run before the looks are placed. The key holds the light values the lit shader is
    // given, with the sun colour already multiplied by its strength, so pictures taken under
    // another light can be told apart.
    im.atlas.Prepare(im.viewDir, LightKey({toSun.x, toSun.y, toSun.z, sunC.r * sunI, sunC.g * sunI, sunC.b * sunI, amb.r,
                                           amb.g, amb.b, sky.r, sky.g, sky.b}));

    for (auto& b : im.batches) b.clear();
    for (auto& b : im.silhouetteBatches) b.clear();
    for (auto& b : im.silhouetteFlat) b.clear();
    im.shadows.clear();
    im.particlesAlpha.clear();
    im.particlesAdd.clear();
    im.trails.clear();
    // These three belong together: the pending entries index the looks, and the colours are
    // pointers into this frame's visuals.
    im.pending.clear();
    im.frameLooks.clear();
    im.frameLookColours.clear();
    double time = engine.time().time;
    // Gathers only; nothing is drawn in this loop, so the order of the visuals does not change
    // what hides what among the solid shapes.
    for (Visual* v : Visual::ActiveIn(engine)) {
        if (!v->visible) continue;
        ++stats.visuals;
        if (v->shape == VisualShape::Particles) im.AddParticles(*v, stats);
        else if (v->shape == VisualShape::Trail) im.AddTrail(*v, dt, camPos);
        else im.AddVisual(*v, time, dt, light, stats);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound outward in the engine's left-handed space; the view's mirror
    // makes those faces clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glUseProgram(im.lit);
    // The light goes in before the pictures are taken, since Bake draws with this program and sets
    // just the camera and the fog itself.
    glUniform3f(glGetUniformLocation(im.lit, "uToSun"), toSun.x, toSun.y, toSun.z);
    glUniform3f(glGetUniformLocation(im.lit, "uSunColor"), sunC.r * sunI, sunC.g * sunI, sunC.b * sunI);
    glUniform3f(glGetUniformLocation(im.lit, "uAmbient"), amb.r, amb.g, amb.b);
    glUniform3f(glGetUniformLocation(im.lit, "uSky"), sky.r, sky.g, sky.b);
    if (!im.pending.empty()) {
        // Taking pictures changes the framebuffer and the viewport, and ResolveImpostors leaves
        // putting them back to its caller.
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        im.ResolveImpostors(stats);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(0, 0, width, height);
    }
    // Set after the pictures, which were taken with their own camera and without fog.
    glUniformMatrix4fv(glGetUniformLocation(im.lit, "uViewProj"), 1, GL_FALSE, viewProj_.m);
    glUniform3f(glGetUniformLocation(im.lit, "uCamPos"), camPos.x, camPos.y, camPos.z);
    glUniform1f(glGetUniformLocation(im.lit, "uFog"), 1.0f);
    stats.drawCalls += im.DrawBatches(im.batches);
    // The silhouetted shapes come last: the rest of the scene fills the depth buffer,
    // their flat copies are drawn only where that depth hides them (without writing
    // depth), then the shapes themselves cover the flat colour wherever they are in view.
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    stats.drawCalls += im.DrawBatches(im.silhouetteFlat);
    // Back to the normal test with depth writes before the shapes are drawn, or they would appear
    // only where something hides them.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    stats.drawCalls += im.DrawBatches(im.silhouetteBatches);

    Vector3 right = camRot * Vector3::right(), up = camRot * Vector3::up();
    // The quads and ribbons from here on have no fixed winding, so culling would drop some of
    // them.
    glDisable(GL_CULL_FACE);
    if (!im.impostors.empty()) {
        glUseProgram(im.impostor);
        glUniformMatrix4fv(glGetUniformLocation(im.impostor, "uViewProj"), 1, GL_FALSE, viewProj_.m);
        glUniform3f(glGetUniformLocation(im.impostor, "uRight"), right.x, right.y, right.z);
        glUniform3f(glGetUniformLocation(im.impostor, "uUp"), up.x, up.y, up.z);
        glUniform3f(glGetUniformLocation(im.impostor, "uCamPos"), camPos.x, camPos.y, camPos.z);
        glUniform3f(glGetUniformLocation(im.impostor, "uSky"), sky.r, sky.g, sky.b);
        glUniform1f(glGetUniformLocation(im.impostor, "uTiles"), static_cast<float>(kImpostorAtlasTiles));
        // Texture unit 0, the one made active just below.
        glUniform1i(glGetUniformLocation(im.impostor, "uAtlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, im.atlasTexture);
        ExpandQuads(im.impostors, im.impostorVertices);
        im.impostorBuffer.Upload(im.impostorVertices.data(), im.impostorVertices.size() * sizeof(im.impostorVertices[0]));
        glBindVertexArray(im.impostorVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(im.impostorVertices.size()));
        ++stats.drawCalls;
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The effects are tested against the depth of the solid shapes but leave it unchanged, so
    // overlapping ones blend and do not cut each other out.
    glDepthMask(GL_FALSE);
    if (!im.shadows.empty()) {
        glUseProgram(im.shadow);
        glUniformMatrix4fv(glGetUniformLocation(im.shadow, "uViewProj"), 1, GL_FALSE, viewProj_.m);
        // The same ground height that AddVisual measures from; the shader lifts the quads slightly
        // above it so that they do not flicker against the floor.
        glUniform1f(glGetUniformLocation(im.shadow, "uGround"), light ? light->groundHeight : 0.0f);
        ExpandQuads(im.shadows, im.shadowVertices);
        im.shadowBuffer.Upload(im.shadowVertices.data(), im.shadowVertices.size() * sizeof(im.shadowVertices[0]));
        glBindVertexArray(im.shadowVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(im.shadowVertices.size()));
        ++stats.drawCalls;
    }
    if (!im.trails.empty()) {
        glUseProgram(im.trail);
        glUniformMatrix4fv(glGetUniformLocation(im.trail, "uViewProj"), 1, GL_FALSE, viewProj_.m);
        im.trailBuffer.Upload(im.trails.data(), im.trails.size() * sizeof(TrailVertex));
        glBindVertexArray(im.trailVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(im.trails.size()));
        ++stats.drawCalls;
    }
    // Normal blending first, then additive. The additive sum does not depend on the order of its
    // particles; neither list is sorted.
    for (int pass = 0; pass < 2; ++pass) {
        auto& list = pass == 0 ? im.particlesAlpha : im.particlesAdd;
        if (list.empty()) continue;
        glBlendFunc(GL_SRC_ALPHA, pass == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        glUseProgram(im.particle);
        glUniformMatrix4fv(glGetUniformLocation(im.particle, "uViewProj"), 1, GL_FALSE, viewProj_.m);
        glUniform3f(glGetUniformLocation(im.particle, "uRight"), right.x, right.y, right.z);
        glUniform3f(glGetUniformLocation(im.particle, "uUp"), up.x, up.y, up.z);
        im.particleBuffer.Upload(list.data(), list.size() * sizeof(ParticleInstance));
        glBindVertexArray(im.particleVao);
        // Six corners from quadVbo for each particle in the list.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.size()));
        ++stats.drawCalls;
    }
    // Puts back the blend function and depth writes, which the additive pass and the effects
    // changed.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace eng::render
