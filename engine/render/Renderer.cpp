/*
 * Turns the loaded scenes into device calls. BeginFrame takes in window events and the screen
 * size, Render draws the cameras and then the overlays into one shared frame target, and EndFrame
 * presents or flushes it. For each camera the visible components collect draw items, which are
 * sorted through compact keys and submitted with repeated state changes left out. Impl holds the
 * device copies of meshes, textures, targets and shaders; its Ensure functions create them on
 * first use and compare versions to refresh those that can change.
 */
#include "engine/render/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Window.h"

namespace engine {

namespace {
// The renderer constructed last. The destructor clears it only when it still points at the one
// being destroyed.
Renderer* s_current = nullptr;
// Queues from here up are transparent: they sort by distance, draw after the sky and cast no
// shadows. The default queue of 2000 is opaque.
constexpr int kTransparentQueue = 2500;

// A point is inside when its clip x, y and z each lie between -w and w, so x >= -w becomes the
// plane row 3 + row 0. For an identity matrix that is (1, 0, 0, 1), or x + 1 >= 0. GLM stores
// columns, hence m[column][row]. The near plane, row 3 + row 2, relies on a clip depth that runs
// from -w to w.
void ExtractFrustum(const Mat4& m, Vec4 planes[6]) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    for (int i = 0; i < 6; ++i) {
        // Dividing by the normal's length makes a plane's result a distance in world units. A
        // plane without a normal is left as it is, which avoids a division by zero.
        float len = glm::length(Vec3(planes[i]));
        if (len > 0) planes[i] /= len;
    }
}

// Rounds the edges, not the size, so rectangles that share an edge share a pixel edge too. From
// 10.4 to 20.8 gives 10 to 21, a width of 11; rounding the width of 10.4 would give 10 and leave a
// gap before a neighbour that starts at 20.8. An empty rectangle still gets one pixel each way.
IRect ToIRect(const Rect& r) {
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.xMax())), y1 = static_cast<int>(std::lround(r.yMax()));
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

// One unit per pixel with the origin at the bottom left: (0, 0) maps to clip (-1, -1) and (w, h)
// to (1, 1). Depth passes through unchanged and is clipped outside -1 to 1.
Mat4 PixelOrtho(float w, float h) {
    return glm::orthoLH_NO(0.0f, w, 0.0f, h, -1.0f, 1.0f);
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------

struct Renderer::Impl {
    // The device copy of one mesh. The owner and version together tell whether it is current. An
    // entry with valid false records a mesh that failed validation, so it is not checked and
    // logged again until its version changes.
    struct MeshEntry {
        std::weak_ptr<Mesh> owner;
        uint64_t version = 0;
        MeshHandle handle;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first index, count per sub-mesh
        bool valid = false;
        uint64_t skinSerial = 0;  // the skin uploaded with this mesh, 0 for none
    };
    struct TextureEntry {
        uint64_t version = 0;
        TextureHandle handle;
    };
    struct TargetEntry {
        uint64_t version = 0;
        TargetHandle handle;
    };

    // Resolves meshes to device handles as they are added, so an item no longer needs the Mesh.
    // Materials stay raw pointers and have to live until the items are submitted.
    class Collector final : public RenderCollector {
      public:
        Impl* impl = nullptr;
        // Keeps a pointer to `view`, which must outlive the collecting. Clearing keeps the
        // vectors' capacity, so later frames reuse the memory, but it ends every index and palette
        // position handed out before.
        void Begin(const CameraView& view) {
            m_view = &view;
            items.clear();
            transientVertices.clear();
            transientIndices.clear();
            bonePalette.clear();
        }
        void AddMesh(const MeshPtr& mesh, int subMesh, const Material* material, const Mat4& model,
                     const Color& instanceColor, bool castShadows, int sortingOrder,
                     const SkinBinding* skin) override {
            if (!mesh || !material) return;
            MeshEntry* e = impl->EnsureMesh(mesh);
            if (!e || !e->valid) return;
            // The order of the tests matters: EnsureSkin rejects a bone count of 0 or less before
            // the cast to unsigned. The palette must already have been added for this camera. With
            // 30 matrices in it, first bone 10 and 20 bones fit, while 21 bones drop the draw.
            if (skin && (!detail::SkinnedShaderFor(*material) || !impl->EnsureSkin(*e, *mesh, *skin) ||
                         skin->firstBone + static_cast<uint32_t>(skin->boneCount) > bonePalette.size()))
                return;
            DrawItem item;
            if (skin) {
                item.firstBone = skin->firstBone;
                item.boneCount = static_cast<uint32_t>(skin->boneCount);
            }
            item.material = material;
            item.mesh = e->handle;
            item.object.model = model;
            item.object.instanceColor = instanceColor;
            item.queue = material->RenderQueue();
            item.sortingOrder = sortingOrder;
            item.castShadows = castShadows && item.queue < kTransparentQueue;
            // Depth along the view direction, measured to the model's origin, and not the straight
            // distance. From a camera at the origin that looks along z, a model at (3, 0, 10) gets
            // 10. It is negative behind the camera, and all sub-meshes of the model share it.
            item.distance = glm::dot(Vec3(model[3]) - m_view->position, m_view->forward);
            // Reuses one prepared item and fills in only what differs per sub-mesh. An index past
            // the last sub-mesh or an empty range adds nothing. The sequence is the item's
            // position in the list, which later breaks ties in the sort.
            auto add = [&](size_t i) {
                if (i >= e->ranges.size() || e->ranges[i].second == 0) return;
                item.firstIndex = e->ranges[i].first;
                item.indexCount = e->ranges[i].second;
                item.sequence = static_cast<uint32_t>(items.size());
                items.push_back(item);
            };
            if (subMesh < 0)
                for (size_t i = 0; i < e->ranges.size(); ++i) add(i);
            else
                add(static_cast<size_t>(subMesh));
        }
    };

    Renderer& self;
    RenderDevice& dev;
    std::unordered_map<const Mesh*, MeshEntry> meshes;
    std::unordered_map<uint64_t, TextureEntry> textures;
    std::unordered_map<uint64_t, TargetEntry> targets;
    // Several shader ids may map to one program here; programsBySource holds each program once and
    // is what the destructor goes by.
    std::unordered_map<uint64_t, ShaderHandle> shaders;
    // Ids of shaders that did not compile, so the compile and its error message are not repeated
    // every frame.
    std::unordered_set<uint64_t> failedShaders;
    std::unordered_map<std::string, ShaderHandle> programsBySource;
    // The picture of the whole screen, drawn to by cameras, overlays and blits that name no
    // target. It is assigned after Impl is constructed and must be set before anything is drawn.
    RenderTexturePtr frame;
    TargetHandle shadowMap;
    // One device mesh that is refilled for each camera's transient geometry and again for each
    // overlay, so draws from it must be issued before the next refill.
    MeshHandle transientMesh;
    struct Overlay {
        int order = 0;
        uint32_t sequence = 0;
        DrawList2D* list = nullptr;
    };
    // Lists handed out this frame, drawn in (order, sequence) order; the lists themselves are pooled so
    // their buffers survive from frame to frame.
    std::vector<Overlay> overlays;
    // Held by pointer so that a DrawList2D reference returned by AddOverlay stays valid when the
    // pool grows.
    std::vector<std::unique_ptr<DrawList2D>> overlayPool;
    size_t overlaysUsed = 0;
    std::vector<Camera*> cameraScratch;
    std::vector<GpuVertex> overlayVertices;
    MaterialBinding binding;
    // Slot 0 receives a camera's picture when it has effects; slots 1 and 2 take turns as the
    // output of all effects but the last.
    std::vector<RenderTexturePtr> tempTargets;
    Collector collector;
    std::vector<ImageEffect*> effectScratch;
    std::vector<GpuVertex> uploadVertices;  // EnsureMesh's
    std::vector<GpuSkinVertex> uploadSkin;  // EnsureSkin's
    std::vector<uint32_t> uploadIndices;    // RenderCamera's, kept so frames with effects do not allocate
    Collector shadowCollector;
    Collector warmCollector;
    // A member and not a local of WarmUp, because warmCollector still points at it after WarmUp
    // returns.
    CameraView warmView;
    Connection sceneActivated;
    MaterialPtr uiMaterial;
    ShaderPtr standardShader, unlitShader;
    ShaderPtr cutoutShader;
    ShaderPtr skinnedShadowShader;
    // Set at the end of Render; until then ReadScreen and SaveScreenshot have nothing to read and
    // give up.
    bool frameRendered = false;
    bool inFrame = false;
    int64_t frameCounter = 0;
    // When the last EndFrame finished. The frame rate cap counts its period from here.
    std::chrono::steady_clock::time_point lastPresent = std::chrono::steady_clock::now();

    Impl(Renderer& r, RenderDevice& d) : self(r), dev(d) {
        // AddMesh reaches the mesh cache through this pointer, so each collector needs it before
        // its first Begin.
        collector.impl = this;
        shadowCollector.impl = this;
        warmCollector.impl = this;
        if (Runtime* rt = Runtime::TryCurrent())
            sceneActivated = rt->Scenes().activeSceneChanged.Connect([this](Scene*, Scene* now) {
                if (now) WarmUp(*now);
            });
        uiMaterial = Material::Create(Shader::Find("ui"));
        uiMaterial->name = "ui";
        uiMaterial->lit = false;
        uiMaterial->blend = BlendMode::Alpha;
        uiMaterial->cull = CullMode::Off;
        transientMesh = dev.CreateMesh();
        // Looked up once and kept, since ShaderFor compares a material's shader with these by
        // pointer.
        standardShader = Shader::Find("standard");
        unlitShader = Shader::Find("unlit");
        cutoutShader = Shader::Find(detail::kCutoutShader);
        skinnedShadowShader = Shader::Find(detail::kSkinnedShadowShader);
    }

    ~Impl() {
        for (auto& [k, e] : meshes) dev.DestroyMesh(e.handle);
        for (auto& [k, e] : textures) dev.DestroyTexture(e.handle);
        for (auto& [k, e] : targets) dev.DestroyTarget(e.handle);
        // Goes through programsBySource and not `shaders`, where a shared program appears under
        // several ids and would be destroyed more than once.
        for (auto& [source, s] : programsBySource) dev.DestroyShader(s);
        if (shadowMap) dev.DestroyTarget(shadowMap);
        dev.DestroyMesh(transientMesh);
    }

    // --- resources ------------------------------------------------------------------------------------
    MeshEntry* EnsureMesh(const MeshPtr& mesh) {
        // Adds an empty entry on first sight. The returned pointer stays valid while other meshes
        // are added, as unordered_map does not move its elements, but it ends when SweepMeshes
        // erases the entry.
        MeshEntry& e = meshes[mesh.get()];
        // The address may belong to a new mesh after the old one died: check the owner, not just the key.
        bool same = !e.owner.expired() && e.owner.lock() == mesh;
        if (same && e.version == mesh->Version() && e.handle) return &e;
        // A new mesh at a dead mesh's address takes over the old handle, so that handle is not
        // lost.
        if (!e.handle) e.handle = dev.CreateMesh();
        e.owner = mesh;
        e.version = mesh->Version();
        e.ranges.clear();
        if (e.skinSerial != 0) {
            // New vertices: the old skin no longer matches them.
            dev.UpdateMeshSkin(e.handle, {});
            e.skinSerial = 0;
        }
        std::string error;
        // The version is already stored at this point, so a broken mesh is logged once per
        // version; later calls return the invalid entry early and AddMesh skips it.
        if (!mesh->Validate(&error)) {
            LogError("Mesh \"{0}\" cannot be drawn: {1}", mesh->name, error);
            e.valid = false;
            return &e;
        }
        const Mesh* src = mesh.get();
        Mesh withNormals;
        // Missing or mismatched normals are computed on a copy, which leaves the caller's mesh
        // unchanged. The copy is made on each upload, so a mesh that changes every frame is
        // cheaper with normals of its own.
        if (src->normals.size() != src->positions.size()) {
            withNormals = *src;
            withNormals.RecalculateNormals();
            src = &withNormals;
        }
        // Scratch kept between uploads: meshes posed on the CPU are uploaded again every frame.
        std::vector<GpuVertex>& vertices = uploadVertices;
        vertices.assign(src->positions.size(), GpuVertex{});
        // Texture coordinates and colours count only when there is one per vertex; otherwise the
        // GpuVertex defaults stay.
        const bool uvs = src->uvs.size() == src->positions.size();
        const bool colors = src->colors.size() == src->positions.size();
        for (size_t i = 0; i < vertices.size(); ++i) {
            vertices[i].position = src->positions[i];
            vertices[i].normal = src->normals[i];
            if (uvs) vertices[i].uv = src->uvs[i];
            if (colors) vertices[i].color = src->colors[i];
        }
        std::vector<uint32_t>& indices = uploadIndices;
        indices.clear();
        for (const SubMesh& sm : src->subMeshes) {
            // Drops a trailing partial triangle: 10 indices become 9. An empty sub-mesh still gets
            // a range, so that a range's position equals its sub-mesh number.
            auto count = static_cast<uint32_t>(sm.indices.size() - sm.indices.size() % 3);
            e.ranges.emplace_back(static_cast<uint32_t>(indices.size()), count);
            indices.insert(indices.end(), sm.indices.begin(), sm.indices.begin() + count);
        }
        dev.UpdateMesh(e.handle, vertices, indices);
        e.valid = true;
        return &e;
    }

    /// Uploads the bone weights of a skinned mesh once, as the shader reads them: only counting bones,
    /// normalised, so the GPU blends exactly what SkinnedMeshRenderer::BakeMesh blends.
    bool EnsureSkin(MeshEntry& e, const Mesh& mesh, const SkinBinding& skin) {
        // Needs one weight entry per vertex and 1 to kMaxSkinBones bones. That limit is also why a
        // bone index fits into the uint8_t below.
        if (skin.weights.size() != mesh.positions.size() || skin.boneCount <= 0 ||
            skin.boneCount > kMaxSkinBones)
            return false;
        // Serial 0 is not accepted as a match, because 0 in the entry means that no skin is
        // uploaded.
        if (e.skinSerial == skin.serial && skin.serial != 0) return true;
        std::vector<GpuSkinVertex>& out = uploadSkin;
        out.assign(skin.weights.size(), GpuSkinVertex{});
        for (size_t v = 0; v < out.size(); ++v) {
            const BoneWeight& w = skin.weights[v];
            float total = 0;
            int used = 0;
            for (int k = 0; k < 4; ++k) {
                int bone = w.indices[k];
                if (w.weights[k] <= 0 || bone < 0 || bone >= skin.boneCount) continue;
                // Counting bones are packed to the front. Weights (0.5, 0, 0.25, 0) become (0.5,
                // 0.25, 0, 0) with a total of 0.75, and then about (0.667, 0.333, 0, 0). If no
                // bone counts, the weights stay 0 and the vertex keeps its bind pose.
                out[v].weights[used] = w.weights[k];
                out[v].bones[static_cast<size_t>(used)] = static_cast<uint8_t>(bone);
                total += w.weights[k];
                ++used;
            }
            if (total > 0) out[v].weights /= total;
        }
        dev.UpdateMeshSkin(e.handle, out);
        e.skinSerial = skin.serial;
        return true;
    }

    // The cache holds weak pointers, so a dead mesh is noticed only by looking. Render does this
    // every 120 frames, and the device copy lives on until then.
    void SweepMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                dev.DestroyMesh(it->second.handle);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A changed version destroys the target and creates another, so its contents are lost and
    // handles from earlier calls go stale. Ask again for each use and do not keep the result.
    TargetHandle EnsureTarget(RenderTexture& rt) {
        TargetEntry& e = targets[rt.Id()];
        if (e.handle && e.version == rt.Version()) return e.handle;
        if (e.handle) dev.DestroyTarget(e.handle);
        e.handle = dev.CreateTarget(rt.Width(), rt.Height(),
                                    rt.HasDepth() ? TargetKind::ColorDepth : TargetKind::Color);
        e.version = rt.Version();
        return e.handle;
    }

    TextureHandle EnsureTexture(const Texture* t) {
        if (!t) return {};
        // Render textures are kept in `targets`, not in `textures`. Sampling one that has not been
        // drawn to yet creates its target here.
        if (t->IsRenderTexture()) {
            TargetHandle h = EnsureTarget(const_cast<RenderTexture&>(static_cast<const RenderTexture&>(*t)));
            return dev.TargetTexture(h);
        }
        TextureEntry& e = textures[t->Id()];
        TextureDesc d{t->Width(), t->Height(), t->Format(), t->filter, t->wrap};
        const void* data = t->Data().empty() ? nullptr : t->Data().data();
        // A changed texture is updated in place and keeps its handle. Empty data is passed as
        // null, which the device accepts.
        if (!e.handle) {
            e.handle = dev.CreateTexture(d, data);
            e.version = t->Version();
        } else if (e.version != t->Version()) {
            dev.UpdateTexture(e.handle, d, data);
            e.version = t->Version();
        }
        return e.handle;
    }

    // A released id may belong to a plain texture or to a render texture, so both maps are
    // searched. An id that was never uploaded is in neither and is passed over.
    void ReleaseDeadTextures() {
        for (uint64_t id : Texture::TakeReleased()) {
            if (auto it = textures.find(id); it != textures.end()) {
                dev.DestroyTexture(it->second.handle);
                textures.erase(it);
            }
            if (auto it = targets.find(id); it != targets.end()) {
                dev.DestroyTarget(it->second.handle);
                targets.erase(it);
            }
        }
    }

    // Returns an empty handle for a null shader or one that does not compile, and callers then
    // leave out the draw. It looks by id first, then among the failures, then by source text, and
    // compiles only when all three find nothing.
    ShaderHandle EnsureShader(const Shader* s) {
        if (!s) return {};
        if (auto it = shaders.find(s->Id()); it != shaders.end()) return it->second;
        if (failedShaders.count(s->Id())) return {};
        // Shaders with the same text ("standard" and "unlit", "ui" and "blit") share one program: every
        // program costs the driver memory and compiles of its own.
        if (auto it = programsBySource.find(s->Source()); it != programsBySource.end()) {
            shaders[s->Id()] = it->second;
            return it->second;
        }
        std::string error;
        ShaderHandle h = dev.CreateShader(s->Name(), s->Source(), &error);
        if (!h) {
            LogError("Shader \"{0}\" does not compile: {1}", s->Name(), error);
            failedShaders.insert(s->Id());
            return {};
        }
        shaders[s->Id()] = h;
        programsBySource.emplace(s->Source(), h);
        return h;
    }

    /// Cutout materials on the built-in lit/unlit shader take its alpha-tested variant.
    const Shader* ShaderFor(const Material& m, bool skinned = false) {
        if (skinned) return detail::SkinnedShaderFor(m);
        const Shader* s = m.shader.get();
        // Only the two built-in shaders are swapped, so a custom shader with cutout blending does
        // its own alpha test.
        if (m.blend == BlendMode::Cutout && s && (s == standardShader.get() || s == unlitShader.get()))
            return cutoutShader.get();
        return s;
    }

    /// Uploads what `scene` draws (meshes, textures) and compiles its shaders, culled objects included, so
    /// that none of it waits for the first frame that shows it. Runs as the scene becomes active.
    void WarmUp(Scene& scene) {
        RenderScene* lists = RenderScene::Of(&scene);
        if (!lists) return;
        // Without a main camera the default view serves. Nothing is culled here, so the view
        // matters only to components that build their geometry from it.
        warmView = CameraView{};
        if (Camera* cam = Camera::Main()) warmView = MakeView(*cam);
        warmCollector.Begin(warmView);
        for (RenderComponent* rc : lists->Renderers()) rc->Collect(warmCollector);
        // Collecting has already uploaded the meshes. Bind is called for its side effect of
        // uploading textures; its result is not used.
        for (const DrawItem& it : warmCollector.items) {
            EnsureShader(ShaderFor(*it.material, it.boneCount > 0));
            Bind(*it.material);
        }
        if (const MaterialPtr& sky = RenderSettings::Environment().skybox) {
            EnsureShader(sky->shader.get());
            Bind(*sky);
        }
        // Empties the collector again, so it keeps no material pointers that could outlive their
        // materials.
        warmCollector.Begin(warmView);
    }

    /// Compiles every built-in shader now, so no draw waits for a compile.
    void CompileBuiltinShaders() {
        for (const std::string& name : detail::BuiltinShaderNames()) EnsureShader(Shader::Find(name).get());
    }

    /// The binding of `m`, valid until the next call (its texture list is reused, not reallocated).
    const MaterialBinding& Bind(const Material& m, const Texture* mainOverride = nullptr) {
        // The texture list follows the order of the material's texture parameters. A parameter
        // without a texture still adds an empty handle, which keeps the later ones in their
        // positions.
        MaterialBinding& b = binding;
        b.paramTextures.clear();
        b.material = &m;
        b.mainTexture = EnsureTexture(mainOverride ? mainOverride : m.mainTexture.get());
        for (const MaterialParam& p : m.Params())
            if (p.kind == MaterialParam::Kind::Texture)
                b.paramTextures.push_back(EnsureTexture(p.texture.get()));
        return b;
    }

    TargetHandle FrameTarget() { return EnsureTarget(*frame); }

    // Hands out the next pooled list, cleared of last frame's contents and camera. The sequence is
    // the pool position, so overlays of equal order draw in the order they were requested. Render
    // sets overlaysUsed back to 0, after which the same lists are handed out again.
    DrawList2D& NextOverlay(int order) {
        if (overlaysUsed == overlayPool.size()) overlayPool.push_back(std::make_unique<DrawList2D>());
        DrawList2D& list = *overlayPool[overlaysUsed];
        list.Clear();
        list.SetCamera(nullptr);
        overlays.push_back({order, static_cast<uint32_t>(overlaysUsed), &list});
        ++overlaysUsed;
        return list;
    }

    RenderTexture& TempTarget(int w, int h, size_t slot) {
        while (tempTargets.size() <= slot) tempTargets.push_back(std::make_shared<RenderTexture>(w, h, true));
        // RenderCamera asks for slot 0 once to draw into it and again to read it, both times with
        // the same size, and counts on the picture still being there.
        tempTargets[slot]->Resize(w, h);
        return *tempTargets[slot];
    }

    // --- drawing --------------------------------------------------------------------------------------
    CameraView MakeView(Camera& cam) {
        // A snapshot of the camera, so culling and drawing work with the same matrices. The
        // frustum is taken from viewProj and has to be computed after it.
        CameraView v;
        v.camera = &cam;
        v.view = cam.WorldToCameraMatrix();
        v.projection = cam.ProjectionMatrix();
        v.viewProj = v.projection * v.view;
        const Transform& t = cam.GetTransform();
        v.position = t.Position();
        v.forward = t.Forward();
        v.up = t.Up();
        v.right = t.Right();
        v.pixelSize = {cam.PixelWidth(), cam.PixelHeight()};
        v.cullingMask = cam.m_cullingMask.bits;
        v.orthographic = cam.m_orthographic;
        ExtractFrustum(v.viewProj, v.frustum);
        return v;
    }

    // Serves both the camera and the shadow pass; only the view's frustum differs. The shadow pass
    // sets countStats to false so that a renderer is not counted twice.
    void CollectAll(Collector& c, const CameraView& view, bool countStats) {
        c.Begin(view);
        RenderScene::ForEachLoaded([&](RenderScene& scene) {
            for (RenderComponent* rc : scene.Renderers()) {
                if (!rc->IsActiveAndEnabled()) continue;
                int layer = rc->GetGameObject().Layer();
                // Layers outside 0 to 31 skip the mask test, since shifting a 32-bit value by 32
                // or more is undefined. A mask of 5 (binary 101) lets layers 0 and 2 through and
                // drops layer 1.
                if (layer >= 0 && layer < 32 && !((view.cullingMask >> layer) & 1u)) continue;
                if (!view.Intersects(rc->WorldBounds())) {
                    if (countStats) ++self.m_stats.culledRenderers;
                    continue;
                }
                if (countStats) ++self.m_stats.visibleRenderers;
                rc->Collect(c);
            }
        });
    }

    /// What SortItems orders by, compact: sorting these moves a few words instead of whole draws and
    /// reads no material. Compared as (queue, a, b, c).
    struct SortKey {
        int queue;
        uint32_t index;  // into the collected items
        // Opaque draws hold the shader, then the skinned bit with the material, then the mesh with
        // the sequence. Transparent draws hold the sorting order with the distance in a, 0 in b
        // and the sequence in c.
        uint64_t a, b, c;
    };

    // Maps a float to an unsigned number that sorts the same way. Positive values get the top bit
    // set and negative ones have all bits flipped: 1.0 (0x3F800000) becomes 0xBF800000 and -1.0
    // (0xBF800000) becomes 0x407FFFFF, which is smaller.
    static uint32_t FloatOrderBits(float f) {
        uint32_t u = std::bit_cast<uint32_t>(f + 0.0f);  // -0 sorts as +0
        return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    }

    static SortKey KeyOf(const DrawItem& it, uint32_t index) {
        SortKey k{it.queue, index, 0, 0, it.sequence};
        if (it.queue >= kTransparentQueue) {
            // Sorting order up, then back to front (distance down).
            k.a = (static_cast<uint64_t>(static_cast<uint32_t>(it.sortingOrder) ^ 0x80000000u) << 32) |
                  ~FloatOrderBits(it.distance);
            return k;
        }
        const Material& m = *it.material;
        k.a = m.shader ? m.shader->Id() : 0;
        // Skinned draws of a material take another program: keep them together, after the plain ones.
        k.b = (it.boneCount > 0 ? 1ull << 63 : 0) | (m.Id() & ~(1ull << 63));
        // Draws of one mesh end up next to each other, in collection order. Transient draws have
        // mesh index 0 and come first within their material.
        k.c = (static_cast<uint64_t>(it.mesh.index) << 32) | it.sequence;
        return k;
    }

    // c contains the collection sequence for both kinds of draw, which settles ties and lets
    // std::sort, which is not stable, keep the order of equal draws.
    static bool KeyLess(const SortKey& x, const SortKey& y) {
        if (x.queue != y.queue) return x.queue < y.queue;
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.c < y.c;
    }

    /// Opaque draws of one queue, shader and material.
    struct KeyGroup {
        int queue;
        uint64_t a, b;
        // `next` is the slot for the group's next key. Once all keys are dealt it stands one past
        // the group's end, so the group begins at next - count.
        uint32_t count, next;
    };
    // Groups are found by a linear search, so their number is kept small; one more than this falls
    // back to a plain sort.
    static constexpr size_t kMaxKeyGroups = 32;
    // Marks a transparent key in keyGroupOf. Real group numbers stay below kMaxKeyGroups and
    // cannot collide with it.
    static constexpr uint32_t kBlendGroup = 0xffffffffu;

    std::vector<SortKey> sortKeys;
    std::vector<SortKey> dealtKeys;
    std::vector<KeyGroup> keyGroups;
    std::vector<uint32_t> keyGroupOf;
    std::vector<DrawItem> sortedScratch;

    /// Sorts keys as KeyLess does. Opaque draws fall into a few groups (a volley of arrows: three), and
    /// within a group collection order is mostly mesh order already: they are dealt into their groups in
    /// order and a group is sorted only when it is out of order. Transparent ones (all after the opaque)
    /// are sorted by themselves; with many groups everything takes one plain sort.
    void SortKeys(std::vector<SortKey>& keys) {
        const size_t n = keys.size();
        std::vector<KeyGroup>& groups = keyGroups;
        std::vector<uint32_t>& groupOf = keyGroupOf;
        groups.clear();
        groupOf.resize(n);
        // The group of the previous opaque key is tried first, because neighbours often share one;
        // the search over all groups runs only when it does not match.
        uint32_t last = 0;
        for (size_t i = 0; i < n; ++i) {
            const SortKey& k = keys[i];
            if (k.queue >= kTransparentQueue) {
                groupOf[i] = kBlendGroup;
                continue;
            }
            auto same = [&](const KeyGroup& g) { return g.queue == k.queue && g.a == k.a && g.b == k.b; };
            if (last >= groups.size() || !same(groups[last])) {
                last = 0;
                while (last < groups.size() && !same(groups[last])) ++last;
                if (last == groups.size()) {
                    // Up to here only the scratch arrays have been written, so the untouched keys
                    // can be sorted whole, opaque and transparent together.
                    if (groups.size() == kMaxKeyGroups) {
                        std::sort(keys.begin(), keys.end(), KeyLess);
                        return;
                    }
                    groups.push_back({k.queue, k.a, k.b, 0, 0});
                }
            }
            ++groups[last].count;
            groupOf[i] = last;
        }
        // Groups in key order: each one's first slot.
        std::array<uint32_t, kMaxKeyGroups> order{};
        for (uint32_t g = 0; g < groups.size(); ++g) order[g] = g;
        std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(groups.size()),
                  [&](uint32_t x, uint32_t y) {
                      const KeyGroup& gx = groups[x];
                      const KeyGroup& gy = groups[y];
                      if (gx.queue != gy.queue) return gx.queue < gy.queue;
                      return gx.a != gy.a ? gx.a < gy.a : gx.b < gy.b;
                  });
        // Running totals give each group its range. If group A was seen first with 2 keys and
        // group B second with 3, but B sorts first, then B starts at 0, A at 3, and the
        // transparent keys at 5.
        uint32_t start = 0;
        for (size_t r = 0; r < groups.size(); ++r) {
            KeyGroup& g = groups[order[r]];
            g.next = start;
            start += g.count;
        }
        const uint32_t opaqueCount = start;
        uint32_t blendNext = opaqueCount;
        std::vector<SortKey>& dealt = dealtKeys;
        dealt.resize(n);
        for (size_t i = 0; i < n; ++i)
            dealt[groupOf[i] == kBlendGroup ? blendNext++ : groups[groupOf[i]].next++] = keys[i];
        for (const KeyGroup& g : groups) {
            auto end = dealt.begin() + g.next;
            auto begin = end - g.count;
            // The check is linear and spares the sort for a group that was collected in mesh
            // order.
            if (!std::is_sorted(begin, end, KeyLess)) std::sort(begin, end, KeyLess);
        }
        // Transparent queues are higher than every opaque one, so sorting the tail alone still
        // gives the full order.
        std::sort(dealt.begin() + opaqueCount, dealt.end(), KeyLess);
        // The result moves into `keys`, and the old buffer becomes the scratch for the next call.
        keys.swap(dealt);
    }

    /// Opaque by queue, shader, skinning, material and mesh; transparent by queue, sorting order and back to
    /// front; collection order last, so equal draws keep it.
    void SortItems(std::vector<DrawItem>& items) {
        std::vector<SortKey>& keys = sortKeys;
        keys.resize(items.size());
        // A key refers to its item by index, so `items` must not change until the sorted copy is
        // made. Each draw is then copied once, whatever the number of comparisons.
        for (size_t i = 0; i < items.size(); ++i) keys[i] = KeyOf(items[i], static_cast<uint32_t>(i));
        SortKeys(keys);
        std::vector<DrawItem>& sorted = sortedScratch;
        sorted.resize(items.size());
        for (size_t i = 0; i < keys.size(); ++i) sorted[i] = items[keys[i].index];
        items.swap(sorted);
    }

    /// Uploads the collector's transient geometry; its indices already count from the shared array's start.
    void UploadTransient(Collector& c) {
        // With no vertices there is no transient draw either, since EndTransient drops those, so
        // the previous contents of transientMesh can stay.
        if (c.transientVertices.empty()) return;
        dev.UpdateMesh(transientMesh, c.transientVertices, c.transientIndices);
    }

    // Issues the draws in the given order and binds only what changed since the one before. Call
    // it after BeginPass, and after UploadTransient when there are transient items.
    void Submit(const Collector& c, std::span<const DrawItem> items, bool shadowPass) {
        ShaderHandle shadowShader = shadowPass ? EnsureShader(Shader::Find("shadow").get()) : ShaderHandle{};
        ShaderHandle skinnedShadow = shadowPass ? EnsureShader(skinnedShadowShader.get()) : ShaderHandle{};
        ShaderHandle currentShader;
        PipelineState currentState;
        bool haveState = false;
        const Material* currentMaterial = nullptr;
        // Shadow casters come unsorted: plain ones first, then skinned, so the two programs swap once. Depth
        // alone does not depend on the order.
        const int rounds = shadowPass ? 2 : 1;
        for (int round = 0; round < rounds; ++round)
            for (const DrawItem& it : items) {
                if (shadowPass && (!it.castShadows || (it.boneCount > 0) != (round == 1))) continue;
                const bool skinned = it.boneCount > 0;
                ShaderHandle sh = shadowPass ? (skinned ? skinnedShadow : shadowShader)
                                             : EnsureShader(ShaderFor(*it.material, skinned));
                // The shader did not compile: this draw is left out and the rest go on.
                if (!sh) continue;
                PipelineState st;
                // Shadow draws keep the default state, opaque with back-face culling and depth
                // writes, and bind no material.
                if (!shadowPass) {
                    st.blend = it.material->blend;
                    st.cull = it.material->cull;
                    st.depthWrite = it.material->DepthWrite();
                }
                bool pipelineChanged = !haveState || !(sh == currentShader) ||
                                       st.blend != currentState.blend || st.cull != currentState.cull ||
                                       st.depthWrite != currentState.depthWrite;
                if (pipelineChanged) {
                    dev.BindPipeline(sh, st);
                    currentShader = sh;
                    currentState = st;
                    haveState = true;
                    // Makes the next test bind the material again even if it is the same one: in
                    // GL, uniform values belong to a program, and the program may have just
                    // changed.
                    currentMaterial = nullptr;
                }
                if (!shadowPass && it.material != currentMaterial) {
                    dev.BindMaterial(Bind(*it.material));
                    currentMaterial = it.material;
                    ++self.m_stats.materialChanges;
                }
                if (skinned) {
                    // The bone span is made only now that the palette has stopped growing. A
                    // pointer taken while collecting could dangle once the vector had reallocated,
                    // which is why items store an index.
                    ObjectConstants object = it.object;
                    object.bones = std::span<const Mat4>(c.bonePalette).subspan(it.firstBone, it.boneCount);
                    dev.DrawMesh(it.mesh, it.firstIndex, it.indexCount, object);
                } else {
                    // An empty mesh handle marks transient geometry, whose index range refers to
                    // the shared transient mesh.
                    dev.DrawMesh(it.mesh ? it.mesh : transientMesh, it.firstIndex, it.indexCount, it.object);
                }
                // Shadow draws are included in these counts.
                ++self.m_stats.drawCalls;
                self.m_stats.triangles += it.indexCount / 3;
            }
    }

    void FillLighting(PassConstants& pc) {
        const RenderEnvironment& env = RenderSettings::Environment();
        env.AmbientColors(pc.ambientSky, pc.ambientEquator, pc.ambientGround);
        // Negative intensity is treated as 0 and shadow strength is limited to 0 to 1. Without a
        // light the colour is 0, which means no direct light.
        if (Light* l = Light::Main()) {
            pc.lightDirection = SafeNormalize(l->GetTransform().Forward());
            pc.lightColor = Vec3(l->m_color.r, l->m_color.g, l->m_color.b) * std::max(0.0f, l->m_intensity);
            pc.shadowStrength = Clamp01(l->m_shadowStrength);
            pc.shadowBias = l->m_shadowBias;
        } else {
            pc.lightColor = Vec3(0);
        }
        // With fog off, fogParams keeps its default mode of 0. Otherwise the number behind fogMode
        // goes straight to the shader, so the enum must count as the comment at fogParams says.
        if (env.fog) {
            pc.fogParams = Vec4(static_cast<float>(env.fogMode), env.fogDensity, env.fogStartDistance,
                                env.fogEndDistance);
            pc.fogColor = Vec3(env.fogColor.r, env.fogColor.g, env.fogColor.b);
        }
    }

    /// Renders the shadow map for `cam`; returns the world-to-shadow-uv matrix or false when off.
    bool ShadowPass(Camera& cam, const CameraView& camView, Mat4& shadowMatrix) {
        Light* light = Light::Main();
        int size = self.m_options.shadowMapSize;
        // All the reasons to go without shadows are tested before BeginPass, so a false result
        // leaves the shadow map undrawn and the caller passes no map on.
        if (!light || light->m_shadows == LightShadows::None || size <= 0 || !cam.m_renderShadows)
            return false;
        if (!shadowMap) shadowMap = dev.CreateTarget(size, size, TargetKind::Depth);
        if (!shadowMap) return false;

        Vec3 dir = SafeNormalize(light->GetTransform().Forward());
        if (dir == Vec3(0)) return false;
        float dist = std::min(light->m_shadowDistance, cam.m_farClipPlane);
        // Half the view's height at the shadow distance. With a 60 degree field of view, a
        // distance of 50 and an aspect of 16:9, halfH is about 28.9, halfW about 51.3 and the
        // radius about 64, enough to reach the far corners from a centre 25 in front of the
        // camera.
        float halfH = cam.m_orthographic ? cam.m_orthographicSize
                                         : std::tan(cam.m_fieldOfView * kDeg2Rad * 0.5f) * dist;
        float halfW = halfH * cam.Aspect();
        // A sphere around the shadowed part of the view keeps the map's size stable as the camera turns.
        float radius = std::sqrt(0.25f * dist * dist + halfW * halfW + halfH * halfH);
        Vec3 center = camView.position + camView.forward * (dist * 0.5f);
        // Within about 8 degrees of vertical the usual up vector is nearly parallel to the light
        // and gives no stable rotation, so the forward axis takes its place.
        Quat rot = LookRotation(dir, std::abs(dir.y) > 0.99f ? kForward : kUp);
        // Rotation only, with no translation: light space stays put while the camera moves, which
        // the snapping below needs for a fixed grid.
        Mat4 lightView = glm::inverse(TRS(Vec3(0), rot, Vec3(1)));
        // Snap the centre to whole texels so shadow edges do not crawl when the camera moves.
        Vec3 lc(lightView * Vec4(center, 1));
        float texel = 2 * radius / static_cast<float>(size);
        // With a radius of 64 and a 2048 map a texel is 0.0625 wide, so a centre at 10.1 snaps
        // down to 10.0625.
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        const float backExtent = 100.0f;  // casters behind the view, up towards the light
        Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                    lc.z - radius - backExtent, lc.z + radius);
        Mat4 viewProj = proj * lightView;

        // Culling uses the light's box in place of the camera's frustum, so a caster outside the
        // picture can still throw its shadow into it. The camera's layer mask still applies.
        CameraView sv = camView;
        sv.viewProj = viewProj;
        ExtractFrustum(viewProj, sv.frustum);
        // Effects add no casters (their transient draws never cast), so no transient upload here.
        CollectAll(shadowCollector, sv, false);

        PassDesc pd;
        pd.target = shadowMap;
        pd.viewport = {0, 0, size, size};
        pd.clearDepth = true;
        dev.BeginPass(pd);
        PassConstants pc;
        pc.viewProj = viewProj;
        dev.SetPassConstants(pc);
        Submit(shadowCollector, shadowCollector.items, true);

        // Scales by a half and then adds a half, which takes clip space from -1..1 to the 0..1 of
        // texture coordinates and depth.
        Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
        shadowMatrix = bias * viewProj;
        return true;
    }

    void DrawSky(const CameraView& view) {
        const RenderEnvironment& env = RenderSettings::Environment();
        if (!env.skybox) return;
        ShaderHandle sh = EnsureShader(env.skybox->shader.get());
        // Without a usable sky shader the clear colour remains visible.
        if (!sh) return;
        dev.BindPipeline(sh, {BlendMode::Opaque, CullMode::Off, true, false});
        dev.BindMaterial(Bind(*env.skybox));
        GpuVertex v[3];
        // One triangle that covers the whole screen: its long edge from (-1, 3) to (3, -1) passes
        // exactly through the corner (1, 1).
        v[0].position = {-1, -1, 1};
        v[1].position = {-1, 3, 1};
        v[2].position = {3, -1, 1};
        const uint32_t idx[3] = {0, 1, 2};
        dev.DrawTransient(v, idx, {});
        ++self.m_stats.drawCalls;
    }

    void RenderCamera(Camera& cam) {
        ++self.m_stats.cameras;
        RenderTexture& final = cam.m_targetTexture ? *cam.m_targetTexture : *frame;
        std::vector<ImageEffect*>& effects = effectScratch;
        effects.clear();
        // Effects run in component order. Those that would not change the picture are left out, so
        // a camera with no others draws straight into its target without a temporary one.
        for (auto& c : cam.GetGameObject().Components())
            if (auto* e = dynamic_cast<ImageEffect*>(c.get());
                e && e->IsActiveAndEnabled() && e->ChangesPicture())
                effects.push_back(e);

        CameraView view = MakeView(cam);
        Mat4 shadowMatrix(1);
        // Must come before the camera's own BeginPass below, because the shadow map is drawn in a
        // pass of its own.
        bool shadows = ShadowPass(cam, view, shadowMatrix);

        CollectAll(collector, view, true);
        SortItems(collector.items);
        UploadTransient(collector);

        PassDesc pd;
        IRect viewport = ToIRect(cam.PixelRect());
        // With effects the camera draws into a temporary target the size of its viewport, so the
        // viewport starts at 0, 0 there.
        if (effects.empty()) {
            pd.target = EnsureTarget(final);
            pd.viewport = viewport;
        } else {
            RenderTexture& tmp = TempTarget(viewport.width, viewport.height, 0);
            pd.target = EnsureTarget(tmp);
            pd.viewport = {0, 0, viewport.width, viewport.height};
        }
        switch (cam.m_clearFlags) {
            // Skybox clears the colour as well, so the background shows when there is no sky to
            // draw.
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor:
                pd.clearColor = pd.clearDepth = true;
                pd.clearValue = cam.m_backgroundColor;
                break;
            case CameraClearFlags::Depth:
                pd.clearDepth = true;
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        dev.BeginPass(pd);
        PassConstants pc;
        pc.viewProj = view.viewProj;
        pc.invViewProj = glm::inverse(view.viewProj);
        pc.cameraPosition = view.position;
        FillLighting(pc);
        if (shadows) {
            pc.shadowMap = shadowMap;
            pc.shadowMatrix = shadowMatrix;
        }
        dev.SetPassConstants(pc);
        // The sky goes after the opaque draws, at the far plane with a less-or-equal test, so it shades only
        // the pixels nothing covers; transparent draws blend over it afterwards.
        std::span<const DrawItem> items = collector.items;
        // A binary search, which works because SortItems has put every lower queue in front.
        auto firstTransparent = std::partition_point(
            items.begin(), items.end(), [](const DrawItem& it) { return it.queue < kTransparentQueue; });
        auto opaqueCount = static_cast<size_t>(firstTransparent - items.begin());
        Submit(collector, items.first(opaqueCount), false);
        if (cam.m_clearFlags == CameraClearFlags::Skybox) DrawSky(view);
        Submit(collector, items.subspan(opaqueCount), false);

        if (!effects.empty()) {
            RenderTexture* src = &TempTarget(viewport.width, viewport.height, 0);
            // Each effect reads what the previous one wrote. With three effects the path is slot 0
            // to 1, 1 to 2, then 2 to the final target, so no effect reads the temporary target it
            // writes.
            for (size_t i = 0; i < effects.size(); ++i) {
                bool last = i + 1 == effects.size();
                RenderTexture* dst =
                    last ? &final : &TempTarget(viewport.width, viewport.height, 1 + (i % 2));
                effects[i]->OnRenderImage(*src, *dst);
                src = dst;
            }
        }
        // Raised after the effects, so listeners find the finished picture in the target.
        cam.onPostRender.Emit(cam);
    }

    void DrawOverlay(const DrawList2D& list) {
        if (list.Empty()) return;
        IVec2 screen{frame->Width(), frame->Height()};
        PassDesc pd;
        pd.target = FrameTarget();
        PassConstants pc;
        // A list with a camera is placed by that camera's matrices and viewport and goes to its
        // target; without one its positions are pixels of the frame. Neither case clears, so
        // overlays lie on top of what is there.
        if (Camera* cam = list.GetCamera()) {
            pd.viewport = ToIRect(cam->PixelRect());
            if (cam->m_targetTexture) pd.target = EnsureTarget(*cam->m_targetTexture);
            pc.viewProj = cam->ViewProjectionMatrix();
        } else {
            pd.viewport = {0, 0, screen.x, screen.y};
            pc.viewProj = PixelOrtho(static_cast<float>(screen.x), static_cast<float>(screen.y));
        }
        dev.BeginPass(pd);
        dev.SetPassConstants(pc);
        std::vector<GpuVertex>& vertices = overlayVertices;
        vertices.resize(list.Vertices().size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex2D& v = list.Vertices()[i];
            vertices[i].position = v.position;
            vertices[i].uv = v.uv;
            vertices[i].color = v.color;
        }
        // Overwrites the transient geometry of the cameras, whose draws have been issued by now.
        dev.UpdateMesh(transientMesh, vertices, list.Indices());
        ShaderHandle sh = EnsureShader(uiMaterial->shader.get());
        if (!sh) return;
        BlendMode2D blend = BlendMode2D::Alpha;
        bool first = true;
        for (const DrawCommand2D& cmd : list.Commands()) {
            if (cmd.indexCount == 0) continue;
            // The pipeline is bound for the first drawn command and then only when the blend mode
            // changes.
            if (first || cmd.blend != blend) {
                blend = cmd.blend;
                dev.BindPipeline(sh, {blend == BlendMode2D::Additive ? BlendMode::Additive : BlendMode::Alpha,
                                      CullMode::Off, false, false});
                first = false;
            }
            dev.SetScissor(cmd.clipped, ToIRect(cmd.clipRect));
            // A command without a texture falls back to the main texture of uiMaterial.
            dev.BindMaterial(Bind(*uiMaterial, cmd.texture.get()));
            dev.DrawMesh(transientMesh, cmd.firstIndex, cmd.indexCount, {});
            ++self.m_stats.drawCalls;
            ++self.m_stats.materialChanges;
        }
        // Scissoring would otherwise stay on and clip the passes that follow.
        dev.SetScissor(false, {});
    }

    void BlitImpl(const Texture& source, RenderTexture* destination, const Material* material) {
        RenderTexture& dst = destination ? *destination : *frame;
        // Reading a texture while drawing into it is undefined in GL.
        if (&source == &dst) {
            LogError("Blit source and destination are the same texture");
            return;
        }
        const Material& m = material ? *material : *uiMaterial;
        ShaderHandle sh = EnsureShader(m.shader.get());
        if (!sh) return;
        PassDesc pd;
        pd.target = EnsureTarget(dst);
        pd.viewport = {0, 0, dst.Width(), dst.Height()};
        dev.BeginPass(pd);
        PassConstants pc;
        float w = static_cast<float>(dst.Width()), h = static_cast<float>(dst.Height());
        pc.viewProj = PixelOrtho(w, h);
        dev.SetPassConstants(pc);
        // The blend mode is opaque whatever the material says, so the destination is replaced and
        // not blended over.
        dev.BindPipeline(sh, {BlendMode::Opaque, CullMode::Off, false, false});
        dev.BindMaterial(Bind(m, &source));
        // Texture coordinate (0, 0) sits at pixel (0, 0), both at the bottom left, so the picture
        // is not flipped.
        GpuVertex v[4];
        v[0].position = {0, 0, 0};
        v[0].uv = {0, 0};
        v[1].position = {0, h, 0};
        v[1].uv = {0, 1};
        v[2].position = {w, h, 0};
        v[2].uv = {1, 1};
        v[3].position = {w, 0, 0};
        v[3].uv = {1, 0};
        const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        dev.DrawTransient(v, idx, {});
        ++self.m_stats.drawCalls;
    }
};

// ---------------------------------------------------------------------------------------------------------

Renderer::Renderer() {
    s_current = this;
}

Renderer::~Renderer() {
    // The order matters: Impl destroys its handles through the device, and the GL device works on
    // the context that came with the window.
    m_impl.reset();
    m_device.reset();
    m_window.reset();
    if (s_current == this) s_current = nullptr;
}

Renderer* Renderer::Current() {
    return s_current;
}
bool Renderer::HasGpu() const {
    return m_device && m_device->HasGpu();
}

IVec2 Renderer::ScreenSize() const {
    // Before the frame target exists, the size from the options stands in.
    if (m_impl && m_impl->frame) return {m_impl->frame->Width(), m_impl->frame->Height()};
    return {m_options.width, m_options.height};
}

void Renderer::BeginFrame() {
    if (m_window) {
        m_window->PumpEvents();
        IVec2 size = m_window->DrawableSize();
        // The frame follows the window's drawable size. It is resized before ScreenSize is called,
        // since that reads the frame, so Input gets this frame's size.
        m_impl->frame->Resize(size.x, size.y);
    }
    Input::SetScreenSize(ScreenSize());
    Input::NewFrame();
}

void Renderer::Render() {
    Impl& im = *m_impl;
    m_stats = {};
    m_device->BeginFrame();
    im.ReleaseDeadTextures();
    // Every 120 frames, which is about two seconds at 60 frames per second.
    if (++im.frameCounter % 120 == 0) im.SweepMeshes();

    // Nothing drawn by any camera stays black.
    PassDesc clear;
    clear.target = im.FrameTarget();
    clear.viewport = {0, 0, im.frame->Width(), im.frame->Height()};
    clear.clearColor = clear.clearDepth = true;
    m_device->BeginPass(clear);

    std::vector<Camera*>& cameras = im.cameraScratch;
    Camera::AllCameras(cameras);
    std::erase_if(cameras, [](Camera* c) { return !c->IsActiveAndEnabled(); });
    // Insertion sort: stable, in place, and there are only a handful of cameras.
    for (size_t i = 1; i < cameras.size(); ++i)
        for (size_t j = i; j > 0 && cameras[j]->m_depth < cameras[j - 1]->m_depth; --j)
            std::swap(cameras[j], cameras[j - 1]);
    for (Camera* c : cameras) {
        Ref<Camera> alive(c);  // a post-render hook may destroy a later camera
        if (!alive) continue;
        // With camera drawing turned off the post-render hooks still run, so code that depends on
        // them keeps working.
        if (m_options.drawCameras)
            im.RenderCamera(*c);
        else
            c->onPostRender.Emit(*c);
    }

    // Listeners add their overlays here, after the cameras. Lists requested earlier in the frame
    // are waiting in the same vector and are sorted in with them.
    buildOverlays.Emit(*this);
    std::sort(im.overlays.begin(), im.overlays.end(), [](const Impl::Overlay& a, const Impl::Overlay& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    for (const Impl::Overlay& o : im.overlays) im.DrawOverlay(*o.list);
    im.overlays.clear();
    // From here on the pooled lists may be handed out again, so references from AddOverlay must
    // not be used after Render.
    im.overlaysUsed = 0;
    im.frameRendered = true;
}

void Renderer::EndFrame() {
    if (m_window && !m_window->IsOffscreen()) {
        m_device->BlitToScreen(m_impl->FrameTarget(), m_window->DrawableSize());
        m_window->Swap();
        // The cap applies only when vsync does not already pace the swap. At a target of 50 the
        // period is 20 ms, so a frame that took 12 ms since the last present sleeps for the other
        // 8.
        if (!m_window->HasVsync()) {
            int fps = Time::TargetFrameRate();
            if (fps > 0) {
                auto period = std::chrono::duration<double>(1.0 / fps);
                auto next = m_impl->lastPresent +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                if (next > std::chrono::steady_clock::now()) std::this_thread::sleep_until(next);
            }
        }
    } else {
        m_device->Flush();
    }
    // Taken after the sleep, so time lost in a slow frame is not made up by shortening the next.
    m_impl->lastPresent = std::chrono::steady_clock::now();
}

void Renderer::RenderCamera(Camera& camera) {
    m_impl->RenderCamera(camera);
}

void Renderer::SubmitOverlay(DrawList2D list, int order) {
    // An empty list is dropped here and takes no pool slot.
    if (!list.Empty()) m_impl->NextOverlay(order) = std::move(list);
}

DrawList2D& Renderer::AddOverlay(int order) {
    return m_impl->NextOverlay(order);
}

void Renderer::Blit(const Texture& source, RenderTexture* destination, const Material* material) {
    m_impl->BlitImpl(source, destination, material);
}

void Renderer::DrawScreenRects(RenderTexture* destination, const Material& material,
                               const std::vector<Rect>& rects, float depth) {
    Impl& im = *m_impl;
    RenderTexture& dst = destination ? *destination : *im.frame;
    ShaderHandle sh = im.EnsureShader(material.shader.get());
    // Returns before BeginPass, so without rectangles or a usable shader the destination is not
    // touched.
    if (!sh || rects.empty()) return;
    PassDesc pd;
    pd.target = im.EnsureTarget(dst);
    pd.viewport = {0, 0, dst.Width(), dst.Height()};
    m_device->BeginPass(pd);
    PassConstants pc;
    pc.viewProj = PixelOrtho(static_cast<float>(dst.Width()), static_cast<float>(dst.Height()));
    m_device->SetPassConstants(pc);
    // Blending comes from the material, but the depth test is off, so `depth` hides nothing. It
    // only sets the vertex z, which PixelOrtho clips outside -1 to 1.
    m_device->BindPipeline(sh, {material.blend, CullMode::Off, false, false});
    m_device->BindMaterial(im.Bind(material));
    std::vector<GpuVertex> v;
    std::vector<uint32_t> idx;
    for (const Rect& r : rects) {
        auto base = static_cast<uint32_t>(v.size());
        const Vec2 c[4] = {
            {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            GpuVertex gv;
            gv.position = {c[i].x, c[i].y, depth};
            gv.uv = uv[i];
            v.push_back(gv);
        }
        // Indices are offset by the vertices already present: the second rectangle uses 4, 5, 6
        // and 4, 6, 7. All rectangles therefore go out in one draw.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
    }
    m_device->DrawTransient(v, idx, {});
}

Image Renderer::ReadScreen() {
    Image img;
    if (!HasGpu() || !m_impl->frameRendered) return img;
    m_device->ReadPixels(m_impl->FrameTarget(), img);
    return img;
}

bool Renderer::ReadPixels(const RenderTexture& texture, Image& out) {
    if (!HasGpu()) return false;
    // Looks the target up without creating it. A texture not drawn to yet, or one whose version
    // has moved on since, has no matching pixels and gives false.
    auto it = m_impl->targets.find(texture.Id());
    if (it == m_impl->targets.end() || it->second.version != texture.Version()) return false;
    return m_device->ReadPixels(it->second.handle, out);
}

bool Renderer::SaveScreenshot(const std::filesystem::path& path) {
    if (!HasGpu()) {
        LogError("Cannot save the screenshot {0}: no GPU rendering (use --offscreen or a window)",
                 path.string());
        return false;
    }
    // Tested here as well as in ReadScreen, which returns an empty image for each of these cases
    // and could not say which one it was.
    if (!m_impl->frameRendered) {
        LogError("Cannot save the screenshot {0}: no frame has been rendered", path.string());
        return false;
    }
    Image img = ReadScreen();
    if (img.Empty()) {
        LogError("Cannot save the screenshot {0}: reading the frame failed", path.string());
        return false;
    }
    // Blending leaves partial alpha in the frame; a screenshot is what the screen shows, opaque.
    for (Rgba8& p : img.Pixels()) p.a = 255;
    if (!img.WritePng(path)) {
        LogError("Cannot write the screenshot {0}", path.string());
        return false;
    }
    LogInfo("Screenshot written to {0}", path.string());
    return true;
}

void Renderer::SetFullscreen(bool fullscreen) {
    if (m_window) m_window->SetFullscreen(fullscreen);
}
bool Renderer::IsFullscreen() const {
    return m_window && m_window->IsFullscreen();
}

void Renderer::SetScreenSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (m_window) m_window->SetSize(width, height);
    // Takes effect at once, also without a window. With one, the next BeginFrame replaces this
    // size by what the window really has.
    m_impl->frame->Resize(width, height);
    Input::SetScreenSize(ScreenSize());
}

// ---------------------------------------------------------------------------------------------------------

std::unique_ptr<Renderer> CreateRenderModuleWithDevice(std::unique_ptr<RenderDevice> device,
                                                       IVec2 screenSize) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->m_options.width = std::max(1, screenSize.x);
    r->m_options.height = std::max(1, screenSize.y);
    // `device` is used without a test, so it must not be null.
    r->m_backend = device->HasGpu() ? RenderBackend::Offscreen : RenderBackend::Null;
    r->m_device = std::move(device);
    // Impl keeps references to the renderer and its device and creates resources in its
    // constructor, so m_device has to be set first.
    r->m_impl = std::make_unique<Renderer::Impl>(*r, *r->m_device);
    r->m_impl->CompileBuiltinShaders();
    r->m_impl->frame = std::make_shared<RenderTexture>(r->m_options.width, r->m_options.height, true);
    Input::SetScreenSize(r->ScreenSize());
    return r;
}

std::unique_ptr<Renderer> CreateRenderModule(const RenderOptions& options) {
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderDevice> device;
    RenderBackend backend = options.backend;
    if (backend != RenderBackend::Null) {
        std::string error;
        window = Window::Create(options, &error);
        // The GL device works on the context the window has just created, so the window has to
        // come first.
        if (window) device = CreateGLDevice();
        if (!device) {
            // An empty error means that the window was created but the device was not.
            LogError("No OpenGL rendering ({0}); falling back to the null back end",
                     error.empty() ? "OpenGL 3.3 missing" : error);
            // Without a window EndFrame takes its flush path, and the requested size is used
            // below.
            window.reset();
            backend = RenderBackend::Null;
        }
    }
    if (!device) device = std::make_unique<RecordingDevice>();
    IVec2 size = window ? window->DrawableSize() : IVec2(options.width, options.height);
    auto r = CreateRenderModuleWithDevice(std::move(device), size);
    // The options replace those set by the call above, so the real size is written back
    // afterwards; the drawable size can differ from the requested one.
    r->m_options = options;
    r->m_options.width = size.x;
    r->m_options.height = size.y;
    r->m_backend = backend;
    r->m_window = std::move(window);
    return r;
}

}  // namespace engine
