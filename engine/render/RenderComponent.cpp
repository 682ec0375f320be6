/*
 * Gathers what renderers want drawn in a view and keeps enabled components listed in the
 * RenderScene. Transient geometry from many effects shares one vertex and one index buffer: a mark
 * notes where a run starts, the run is appended, and EndTransient turns it into a draw item or
 * takes it back. Also builds the default effect materials and particle texture on first use.
 */
#include "engine/render/RenderComponent.h"

#include "engine/render/RenderScene.h"

namespace engine {

// Rejects a box only when it lies wholly behind one plane, so a box near a frustum corner may pass
// though it is outside. Zero extents count as unknown bounds and pass.
bool CameraView::Intersects(const Bounds& b) const {
    if (b.extents == Vec3(0)) return true;
    for (const Vec4& p : frustum) {
        Vec3 n(p);
        // Distance of the box's most positive corner along the plane normal.
        float r = b.extents.x * std::abs(n.x) + b.extents.y * std::abs(n.y) + b.extents.z * std::abs(n.z);
        // For normal (1, 0, 0), p.w = 5 and a centre at x = -6, a half-width of 2 gives 1 and
        // passes this plane, while 0.5 gives -0.5 and is rejected.
        if (glm::dot(n, b.center) + p.w + r < 0) return false;
    }
    return true;
}

void RenderCollector::AddTransient(std::span<const GpuVertex> vertices, std::span<const uint32_t> indices,
                                   const Material* material, const Mat4& model, const Color& instanceColor,
                                   int sortingOrder) {
    if (!material || vertices.empty() || indices.size() < 3) return;
    TransientMark mark = BeginTransient();
    transientVertices.insert(transientVertices.end(), vertices.begin(), vertices.end());
    const auto base = static_cast<uint32_t>(mark.vertices);
    transientIndices.resize(mark.indices + indices.size());
    uint32_t* out = transientIndices.data() + mark.indices;
    // Callers number indices from their own first vertex; in the shared buffer, index 2 of a run
    // starting at vertex 100 becomes 102.
    for (size_t i = 0; i < indices.size(); ++i) out[i] = indices[i] + base;
    EndTransient(mark, material, model, instanceColor, sortingOrder);
}

void RenderCollector::EndTransient(TransientMark mark, const Material* material, const Mat4& model,
                                   const Color& instanceColor, int sortingOrder) {
    const size_t vertexCount = transientVertices.size() - mark.vertices;
    const size_t indexCount = transientIndices.size() - mark.indices;
    if (!material || vertexCount == 0 || indexCount < 3) {
        // Cuts both buffers back to the mark, so a rejected run leaves no stray geometry behind.
        transientVertices.resize(mark.vertices);
        transientIndices.resize(mark.indices);
        return;
    }
    DrawItem item;
    // A plain pointer that holds no ownership: the material has to outlive the collected items.
    item.material = material;
    item.firstVertex = static_cast<uint32_t>(mark.vertices);
    item.vertexCount = static_cast<uint32_t>(vertexCount);
    item.firstIndex = static_cast<uint32_t>(mark.indices);
    item.indexCount = static_cast<uint32_t>(indexCount);
    item.object.model = model;
    item.object.instanceColor = instanceColor;
    item.queue = material->RenderQueue();
    item.sortingOrder = sortingOrder;
    // Sort by the geometry's middle: effect strips are often built in world space with an identity model.
    const GpuVertex* v = transientVertices.data() + mark.vertices;
    Vec3 mn = v[0].position, mx = mn;
    for (size_t i = 1; i < vertexCount; ++i) {
        mn = glm::min(mn, v[i].position);
        mx = glm::max(mx, v[i].position);
    }
    Vec3 center(model * Vec4((mn + mx) * 0.5f, 1.0f));
    // Depth along the view direction, not straight-line distance, so items side by side at the
    // same depth get equal values.
    item.distance = glm::dot(center - m_view->position, m_view->forward);
    item.sequence = static_cast<uint32_t>(items.size());
    items.push_back(item);
}

// Returns the index of the palette's first matrix rather than a pointer, because later additions
// may move the buffer.
uint32_t RenderCollector::AddBonePalette(std::span<const Mat4> palette) {
    auto first = static_cast<uint32_t>(bonePalette.size());
    bonePalette.insert(bonePalette.end(), palette.begin(), palette.end());
    return first;
}

RenderComponent::~RenderComponent() {
    // Repeats the unlisting done on disable and destroy, so the scene keeps no pointer to a dead
    // component whichever way it ends.
    RenderScene::Unlist(*this);
}

void RenderComponent::Reflect(TypeBuilder<RenderComponent>& t) {
    t.Field("m_sortingOrder", &RenderComponent::m_sortingOrder);
}

void RenderComponent::OnEnable() {
    RenderScene::List(*this);
}
void RenderComponent::OnDisable() {
    RenderScene::Unlist(*this);
}
void RenderComponent::OnDestroy() {
    RenderScene::Unlist(*this);
}

// Returns one shared material per kind, so clone it before changing it. Any blend mode other than
// Additive gets the alpha one.
const MaterialPtr& DefaultEffectMaterial(BlendMode blend) {
    static MaterialPtr alpha, additive;
    MaterialPtr& m = blend == BlendMode::Additive ? additive : alpha;
    if (!m) {
        m = Material::Create(Shader::Find("unlit"));
        m->name = blend == BlendMode::Additive ? "effect additive" : "effect alpha";
        m->lit = false;
        m->blend = blend == BlendMode::Additive ? BlendMode::Additive : BlendMode::Alpha;
        m->cull = CullMode::Off;
        m->castShadows = false;
    }
    return m;
}

const TexturePtr& DefaultParticleTexture() {
    static TexturePtr tex = [] {
        const int n = 64;
        Image img(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Samples pixel centres, which makes the disc symmetric: columns 31 and 32 land at
                // about -0.016 and 0.016.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = Clamp01(1.0f - d);
                // White throughout, so the tint comes from the particle; only alpha fades.
                // Squaring softens the edge: halfway out, 0.5 becomes 0.25 and is stored as 63.
                // Corners lie beyond distance 1 and clamp to 0.
                img.Set(x, y, Rgba8{255, 255, 255, static_cast<uint8_t>(a * a * 255.0f)});
            }
        auto t = Texture::FromImage(img);
        t->name = "particle";
        return t;
    }();
    return tex;
}

}  // namespace engine
