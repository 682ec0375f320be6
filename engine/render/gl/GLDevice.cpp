// OpenGL 3.3 core back end. The only place (with EglContext.cpp) that includes GL headers.
// Entry points come from libOpenGL (GLVND), which dispatches to whatever context is current, windowed or EGL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SlotPool.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/RenderDevice.h"

namespace engine {

namespace {

// The GL objects of one mesh. indexCount is the size of the last index upload and the limit
// DrawMesh checks against; skinVbo stays 0 until UpdateMeshSkin first receives data.
struct GLMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint skinVbo = 0;  // bone weights and indices, only for skinned meshes
    uint32_t indexCount = 0;
};
// A texture record behind a TextureHandle. The colour image of a target gets a record too, so
// materials can sample it like an ordinary texture.
struct GLTexture {
    GLuint name = 0;
    bool owned = true;  // false for target colour textures (the target owns them)
};
// Which names are non-zero depends on kind: ColorDepth has color and depthRbo, Depth has just the
// sampled depth texture, and other kinds have just color. colorHandle is the matching entry in the
// texture pool and stays empty for Depth.
struct GLTarget {
    GLuint fbo = 0, color = 0, depth = 0, depthRbo = 0;
    int width = 0, height = 0;
    TargetKind kind = TargetKind::ColorDepth;
    TextureHandle colorHandle;
};

// Each value indexes both GLProgram::loc and kBuiltinNames, and U_Count sizes the two arrays, so
// it must stay last.
enum Builtin {
    U_Model,
    U_NormalMatrix,
    U_ViewProj,
    U_SkyInvViewProj,
    U_ShadowMatrix,
    U_MainTexST,
    U_MainTex,
    U_ShadowMap,
    U_Color,
    U_InstanceColor,
    U_Lit,
    U_AlphaCutoff,
    U_CameraPos,
    U_LightDir,
    U_LightColor,
    U_AmbientSky,
    U_AmbientEquator,
    U_AmbientGround,
    U_FogParams,
    U_FogColor,
    U_ShadowParams,
    U_Bones,
    U_Count
};
// The order must match the enum: U_SkyInvViewProj is 3, and entry 3 is "u_skyInvViewProj". A new
// uniform needs an entry at the same position in both lists, otherwise values go to the wrong
// uniforms.
const char* kBuiltinNames[U_Count] = {
    "u_model",        "u_normalMatrix",   "u_viewProj",      "u_skyInvViewProj", "u_shadowMatrix",
    "u_mainTexST",    "u_mainTex",        "u_shadowMap",     "u_color",          "u_instanceColor",
    "u_lit",          "u_alphaCutoff",    "u_cameraPos",     "u_lightDir",       "u_lightColor",
    "u_ambientSky",   "u_ambientEquator", "u_ambientGround", "u_fogParams",      "u_fogColor",
    "u_shadowParams", "u_bones"};

// A linked program with its uniform locations. A location of -1 means the program does not use
// that uniform. passSerial records which pass constants were last uploaded; 0 means none yet,
// because the device counts from 1.
struct GLProgram {
    GLuint program = 0;
    std::array<GLint, U_Count> loc{};
    std::unordered_map<std::string, GLint> named;
    uint64_t passSerial = 0;
    // Finds a material parameter's location and caches it, misses included, so each name queries
    // the driver once. If the plain name is not found, it tries the first array element: "u_tint"
    // is followed by "u_tint[0]".
    GLint Named(const std::string& n) {
        auto it = named.find(n);
        if (it != named.end()) return it->second;
        GLint l = glGetUniformLocation(program, n.c_str());
        if (l < 0) l = glGetUniformLocation(program, (n + "[0]").c_str());
        named[n] = l;
        return l;
    }
};

// Compiles one stage and returns its shader name, which the caller must delete. On failure it
// deletes the shader itself, puts the driver's log in error and returns 0.
GLuint CompileStage(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The driver may report a log length of 0, so the buffer keeps at least one character.
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Turns the renderer's calls into GL calls and resolves handles through four slot pools. BeginPass
// selects the framebuffer and SetPassConstants stores camera, light and shadow values;
// BindPipeline then picks the program, BindMaterial fills its material uniforms, and the draw
// calls add the per-object ones. The material and draw calls do nothing unless a program is bound.
// To skip redundant work the device remembers the program, the pipeline state and the framebuffer,
// so code that changes these in GL directly must update or invalidate the matching member.
class GLDevice final : public RenderDevice {
  public:
    // Needs a current GL context, because it queries and creates GL objects straight away. The
    // member initialisers have already run here, which CreateTarget relies on when it rebinds
    // m_boundFbo.
    GLDevice() {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        m_es = version && std::strstr(version, "OpenGL ES") != nullptr;
        glGenVertexArrays(1, &m_transientVao);
        glGenBuffers(1, &m_transientVbo);
        glGenBuffers(1, &m_transientEbo);
        // One vertex array serves every DrawTransient call. The attribute layout refers to the
        // buffer name and not to its storage, so it remains valid when the buffers are refilled.
        SetupVao(m_transientVao, m_transientVbo, m_transientEbo);
        // Rows are tightly packed. With GL's default alignment of 4, an Alpha8 image 3 pixels wide
        // would be read as 4 bytes per row and come out skewed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glFrontFace(GL_CW);  // our front faces are clockwise on screen
        uint8_t white[4] = {255, 255, 255, 255};
        // TextureName falls back to this texture, so a material without a texture shows its plain
        // colour: multiplying by white changes nothing.
        m_white = CreateTexture({1, 1, TextureFormat::Rgba8, FilterMode::Point, WrapMode::Repeat}, white);
        // A depth texture with comparison for programs that declare a shadow sampler but get no shadow map.
        m_dummyShadow = CreateTarget(1, 1, TargetKind::Depth);
    }
    // The context must still be current here. The white texture and the dummy shadow target live
    // in the pools, so the loops free them as well. Textures that are not owned are skipped
    // because FreeTarget has already deleted them.
    ~GLDevice() override {
        m_meshes.ForEach([](MeshHandle, GLMesh& m) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
            if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
        });
        m_targets.ForEach([](TargetHandle, GLTarget& t) { FreeTarget(t); });
        m_textures.ForEach([](TextureHandle, GLTexture& t) {
            if (t.owned) glDeleteTextures(1, &t.name);
        });
        m_programs.ForEach([](ShaderHandle, GLProgram& p) { glDeleteProgram(p.program); });
        glDeleteVertexArrays(1, &m_transientVao);
        glDeleteBuffers(1, &m_transientVbo);
        glDeleteBuffers(1, &m_transientEbo);
    }

    bool HasGpu() const override { return true; }
    const char* Name() const override { return m_es ? "OpenGL ES 3" : "OpenGL 3.3"; }

    // Records the GpuVertex layout in a vertex array. Both buffers must be bound first:
    // glVertexAttribPointer captures the current array buffer, and the element buffer binding is
    // itself part of the vertex array. Locations 0 to 3 are position, normal, uv and color, and
    // shaders must use the same numbers; skin data takes 4 and 5.
    static void SetupVao(GLuint vao, GLuint vbo, GLuint ebo) {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        const GLsizei stride = sizeof(GpuVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GpuVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GpuVertex, color)));
        // Unbinding keeps a later element buffer bind from changing this vertex array by accident.
        glBindVertexArray(0);
    }

    // --- meshes ---------------------------------------------------------------------------------------
    MeshHandle CreateMesh() override {
        // The mesh starts with no data and an indexCount of 0, so DrawMesh rejects it until
        // UpdateMesh has run.
        GLMesh m;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        SetupVao(m.vao, m.vbo, m.ebo);
        return m_meshes.Emplace(m);
    }
    // Replaces the whole vertex and index contents; sizes may differ from the last upload. An
    // unknown handle is ignored. Skin data lives in its own buffer and is not touched, so a
    // changed vertex count needs a matching UpdateMeshSkin call.
    void UpdateMesh(MeshHandle h, std::span<const GpuVertex> v, std::span<const uint32_t> i) override {
        GLMesh* m = m_meshes.Get(h);
        if (!m) return;
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size_bytes()), v.data(), GL_STATIC_DRAW);
        // Binding the vertex array brings its own element buffer with it, so the index upload
        // lands in this mesh's ebo without a separate bind.
        glBindVertexArray(m->vao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size_bytes()), i.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        m->indexCount = static_cast<uint32_t>(i.size());
    }
    // Adds bone weights and indices as a second vertex stream on the mesh's vertex array, leaving
    // locations 0 to 3 as they are. Entries pair with vertices by position, so the span should be
    // as long as the vertex data.
    void UpdateMeshSkin(MeshHandle h, std::span<const GpuSkinVertex> skin) override {
        GLMesh* m = m_meshes.Get(h);
        if (!m) return;
        glBindVertexArray(m->vao);
        // Without skin data the two attributes are switched off, so draws no longer fetch from the
        // skin buffer. The buffer is kept for a later upload and freed with the mesh.
        if (skin.empty()) {
            glDisableVertexAttribArray(4);
            glDisableVertexAttribArray(5);
            glBindVertexArray(0);
            return;
        }
        if (!m->skinVbo) glGenBuffers(1, &m->skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m->skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size_bytes()), skin.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = sizeof(GpuSkinVertex);
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GpuSkinVertex, weights)));
        glEnableVertexAttribArray(5);
        glVertexAttribIPointer(5, 4, GL_UNSIGNED_BYTE, stride,
                               reinterpret_cast<void*>(offsetof(GpuSkinVertex, bones)));
        glBindVertexArray(0);
    }
    void DestroyMesh(MeshHandle h) override {
        if (GLMesh* m = m_meshes.Get(h)) {
            glDeleteVertexArrays(1, &m->vao);
            glDeleteBuffers(1, &m->vbo);
            glDeleteBuffers(1, &m->ebo);
            if (m->skinVbo) glDeleteBuffers(1, &m->skinVbo);
            m_meshes.Remove(h);
        }
    }

    // --- textures -------------------------------------------------------------------------------------
    static void ApplySampler(const TextureDesc& d, bool mipmaps) {
        // Applies to whichever texture is bound on the active unit, so callers bind first. The
        // mipmaps argument must be true just when the levels exist: a mipmap filter on a texture
        // with a single level makes it incomplete, and it would not sample properly.
        GLint wrap = d.wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        bool linear = d.filter == FilterMode::Bilinear;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmaps ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                                : (linear ? GL_LINEAR : GL_NEAREST));
    }
    // Defines the storage and contents of the bound texture, so the same code serves creation and
    // resizing. Null data allocates the image and leaves its contents undefined.
    static void Upload(const TextureDesc& d, const void* data) {
        if (d.format == TextureFormat::Alpha8) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, d.width, d.height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
            // Sample as white with the stored value as alpha.
            GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
            ApplySampler(d, false);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            // Mipmaps are built for bilinear RGBA images that have data and are larger than 1 in
            // both directions. A 256x256 image gets them; a 256x1 strip or an image without data
            // keeps its single level.
            bool mips = d.filter == FilterMode::Bilinear && data && d.width > 1 && d.height > 1;
            if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            ApplySampler(d, mips);
        }
    }
    TextureHandle CreateTexture(const TextureDesc& d, const void* data) override {
        GLTexture t;
        glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        Upload(d, data);
        return m_textures.Emplace(t);
    }
    void UpdateTexture(TextureHandle h, const TextureDesc& d, const void* data) override {
        GLTexture* t = m_textures.Get(h);
        // A target's colour texture cannot be changed or destroyed through its TextureHandle; its
        // size and lifetime follow the target.
        if (!t || !t->owned) return;
        glBindTexture(GL_TEXTURE_2D, t->name);
        Upload(d, data);
    }
    void DestroyTexture(TextureHandle h) override {
        GLTexture* t = m_textures.Get(h);
        if (!t || !t->owned) return;
        glDeleteTextures(1, &t->name);
        m_textures.Remove(h);
    }

    // --- targets --------------------------------------------------------------------------------------
    static void FreeTarget(GLTarget& t) {
        // Frees the GL objects and skips names that are 0, so it also works for a target that
        // failed halfway. It does not touch the pools; callers remove the records.
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.color) glDeleteTextures(1, &t.color);
        if (t.depth) glDeleteTextures(1, &t.depth);
        if (t.depthRbo) glDeleteRenderbuffers(1, &t.depthRbo);
    }
    TargetHandle CreateTarget(int width, int height, TargetKind kind) override {
        // Sizes below 1 are raised to 1, because a framebuffer needs attachments with a real area.
        // The result is an empty handle if GL rejects the combination.
        GLTarget t;
        t.width = std::max(1, width);
        t.height = std::max(1, height);
        t.kind = kind;
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        // Every kind except Depth gets a colour texture, which can be sampled later. It has no
        // mipmaps, since its contents change with each render.
        if (kind != TargetKind::Depth) {
            glGenTextures(1, &t.color);
            glBindTexture(GL_TEXTURE_2D, t.color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            ApplySampler({t.width, t.height, TextureFormat::Rgba8, FilterMode::Bilinear, WrapMode::Clamp},
                         false);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        }
        if (kind == TargetKind::ColorDepth) {
            // Depth for ordinary targets goes in a renderbuffer because it is not sampled
            // afterwards, unlike the depth texture in the branch below.
            glGenRenderbuffers(1, &t.depthRbo);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depthRbo);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthRbo);
        } else if (kind == TargetKind::Depth) {
            glGenTextures(1, &t.depth);
            glBindTexture(GL_TEXTURE_2D, t.depth);
            // 16 bits are plenty for a shadow map's depth range and halve its memory.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, t.width, t.height, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_SHORT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // With comparison on, a shadow sampler returns the outcome of the test and not the
            // stored depth: 1 where the reference is less than or equal to it, otherwise 0. Linear
            // filtering then blends neighbouring outcomes, which softens shadow edges.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
            // With no colour attachment, colour output and reading are turned off; desktop GL may
            // otherwise report the framebuffer as incomplete. The setting is stored in the
            // framebuffer, so doing it once is enough.
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        }
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // Creating a target in the middle of a pass must not redirect later draws, so the earlier
        // framebuffer returns before the status is examined.
        glBindFramebuffer(GL_FRAMEBUFFER, m_boundFbo);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LogError("Render target {0}x{1} is incomplete (0x{2})", t.width, t.height,
                     static_cast<int>(status));
            FreeTarget(t);
            return {};
        }
        // The texture record is added after the completeness check, so a failed target leaves
        // nothing in the pool. It is marked as not owned because the target deletes the GL
        // texture.
        if (t.color) t.colorHandle = m_textures.Emplace(GLTexture{t.color, false});
        return m_targets.Emplace(t);
    }
    void DestroyTarget(TargetHandle h) override {
        GLTarget* t = m_targets.Get(h);
        if (!t) return;
        // The texture record goes together with the target. Materials that still hold the handle
        // then resolve to white and not to a deleted GL name.
        if (t->colorHandle) m_textures.Remove(t->colorHandle);
        // GL falls back to framebuffer 0 when the bound one is deleted. Doing it explicitly keeps
        // m_boundFbo in step, so nothing later rebinds a dead name.
        if (m_boundFbo == t->fbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            m_boundFbo = 0;
        }
        FreeTarget(*t);
        m_targets.Remove(h);
    }
    TextureHandle TargetTexture(TargetHandle h) override {
        GLTarget* t = m_targets.Get(h);
        return t ? t->colorHandle : TextureHandle{};
    }

    // --- shaders --------------------------------------------------------------------------------------
    ShaderHandle CreateShader(const std::string& name, const std::string& source,
                              std::string* error) override {
        std::string err;
        // Both stages are derived from the same source text, with m_es selecting the language
        // variant. If the vertex stage fails, the fragment stage is not compiled, so err holds the
        // first failure.
        GLuint vs = CompileStage(GL_VERTEX_SHADER, detail::ShaderStageSource(source, true, m_es), &err);
        GLuint fs =
            vs ? CompileStage(GL_FRAGMENT_SHADER, detail::ShaderStageSource(source, false, m_es), &err) : 0;
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (error) *error = name + ": " + err;
            return {};
        }
        GLProgram p;
        p.program = glCreateProgram();
        glAttachShader(p.program, vs);
        glAttachShader(p.program, fs);
        glLinkProgram(p.program);
        // The program keeps the attached shaders alive, so GL frees them when the program itself
        // is deleted.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(p.program, GL_INFO_LOG_LENGTH, &len);
            std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
            glGetProgramInfoLog(p.program, len, nullptr, log.data());
            if (error) *error = name + ": link: " + log;
            glDeleteProgram(p.program);
            return {};
        }
        for (int i = 0; i < U_Count; ++i) p.loc[i] = glGetUniformLocation(p.program, kBuiltinNames[i]);
        // Sampler units are stored in the program and glUniform writes to the current one, so the
        // new program is bound briefly and the previous one restored. The main texture uses unit 0
        // and the shadow map unit 1; neither assignment has to be repeated per draw.
        glUseProgram(p.program);
        if (p.loc[U_MainTex] >= 0) glUniform1i(p.loc[U_MainTex], 0);
        if (p.loc[U_ShadowMap] >= 0) glUniform1i(p.loc[U_ShadowMap], 1);
        glUseProgram(m_program ? m_program->program : 0);
        return m_programs.Emplace(std::move(p));
    }
    void DestroyShader(ShaderHandle h) override {
        if (GLProgram* p = m_programs.Get(h)) {
            // The cached pointer refers to the record about to be removed, so it is cleared first;
            // draws are then ignored until the next BindPipeline.
            if (m_program == p) {
                glUseProgram(0);
                m_program = nullptr;
            }
            glDeleteProgram(p->program);
            m_programs.Remove(h);
        }
    }

    // --- frame ----------------------------------------------------------------------------------------
    void BeginFrame() override {
        // Forgets the cached program and state, so the first BindPipeline of the frame sends both
        // again even if other code used the context in between.
        m_program = nullptr;
        m_state = {};
        m_stateValid = false;
        glDisable(GL_SCISSOR_TEST);
    }

    void BeginPass(const PassDesc& pass) override {
        // A pass without a target draws to framebuffer 0, the default surface of the context.
        GLuint fbo = 0;
        if (pass.target) {
            GLTarget* t = m_targets.Get(pass.target);
            if (!t) return;
            fbo = t->fbo;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        m_boundFbo = fbo;
        glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
        glDisable(GL_SCISSOR_TEST);
        GLbitfield mask = 0;
        if (pass.clearColor) {
            glClearColor(pass.clearValue.r, pass.clearValue.g, pass.clearValue.b, pass.clearValue.a);
            // glClear obeys the colour and depth write masks, so each mask is opened before its
            // buffer is cleared.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (pass.clearDepth) {
            glDepthMask(GL_TRUE);
            // The depth mask may now differ from the cached depthWrite. Without this, ApplyState
            // could see an unchanged state, return early and leave depth writes on for a pipeline
            // that wants them off.
            m_stateValid = false;
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask) {
            // Clear only the viewport.
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
            glClear(mask);
            glDisable(GL_SCISSOR_TEST);
        }
    }

    // Programs receive the new constants lazily: raising the serial marks them all as out of date,
    // and BindPipeline refreshes each one when it is next used. The program already bound is
    // refreshed at once, since BindPipeline may not be called again before the next draw.
    void SetPassConstants(const PassConstants& c) override {
        m_pass = c;
        ++m_passSerial;
        if (m_program) ApplyPass(*m_program);
    }

    // Copies the stored pass constants into p, which must be the current program because glUniform
    // has no program argument. Uniforms the shader does not use have location -1 and are skipped.
    void ApplyPass(GLProgram& p) {
        p.passSerial = m_passSerial;
        auto& l = p.loc;
        if (l[U_ViewProj] >= 0) glUniformMatrix4fv(l[U_ViewProj], 1, GL_FALSE, &m_pass.viewProj[0][0]);
        if (l[U_SkyInvViewProj] >= 0)
            glUniformMatrix4fv(l[U_SkyInvViewProj], 1, GL_FALSE, &m_pass.invViewProj[0][0]);
        if (l[U_CameraPos] >= 0) glUniform3fv(l[U_CameraPos], 1, &m_pass.cameraPosition[0]);
        if (l[U_LightDir] >= 0) glUniform3fv(l[U_LightDir], 1, &m_pass.lightDirection[0]);
        if (l[U_LightColor] >= 0) glUniform3fv(l[U_LightColor], 1, &m_pass.lightColor[0]);
        if (l[U_AmbientSky] >= 0) glUniform3fv(l[U_AmbientSky], 1, &m_pass.ambientSky[0]);
        if (l[U_AmbientEquator] >= 0) glUniform3fv(l[U_AmbientEquator], 1, &m_pass.ambientEquator[0]);
        if (l[U_AmbientGround] >= 0) glUniform3fv(l[U_AmbientGround], 1, &m_pass.ambientGround[0]);
        if (l[U_FogParams] >= 0) glUniform4fv(l[U_FogParams], 1, &m_pass.fogParams[0]);
        if (l[U_FogColor] >= 0) glUniform3fv(l[U_FogColor], 1, &m_pass.fogColor[0]);
        if (l[U_ShadowMatrix] >= 0)
            glUniformMatrix4fv(l[U_ShadowMatrix], 1, GL_FALSE, &m_pass.shadowMatrix[0][0]);
        GLTarget* shadow = m_targets.Get(m_pass.shadowMap);
        if (l[U_ShadowParams] >= 0) {
            // The size of one shadow map texel in texture coordinates, for example 1/2048 or about
            // 0.00049 at a width of 2048. The first component of the vector is 1 with a shadow map
            // and 0 without, which lets the shader tell the cases apart.
            float texel = shadow ? 1.0f / static_cast<float>(shadow->width) : 0.0f;
            Vec4 sp(shadow ? 1.0f : 0.0f, m_pass.shadowStrength, m_pass.shadowBias, texel);
            glUniform4fv(l[U_ShadowParams], 1, &sp[0]);
        }
    }

    // Unit 1 gets a comparison depth texture even when the pass has no usable shadow map, because
    // a shadow sampler reading another kind of texture gives undefined results.
    void BindShadowUnit() {
        GLTarget* shadow = m_targets.Get(m_pass.shadowMap);
        if (!shadow || shadow->kind != TargetKind::Depth) shadow = m_targets.Get(m_dummyShadow);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadow ? shadow->depth : 0);
        // Unit 0 is left active because the texture creation and update code binds to whichever
        // unit is active, and would otherwise replace the shadow map on unit 1.
        glActiveTexture(GL_TEXTURE0);
    }

    // Sends the blend, cull and depth settings when they differ from the cached ones. Any new
    // PipelineState field that affects GL has to join this comparison, or a change in that field
    // alone would be skipped.
    void ApplyState(const PipelineState& s) {
        if (m_stateValid && s.blend == m_state.blend && s.cull == m_state.cull &&
            s.depthTest == m_state.depthTest && s.depthWrite == m_state.depthWrite)
            return;
        switch (s.blend) {
            case BlendMode::Opaque:
            // Cutout draws like opaque geometry; its holes come from the alpha cutoff that
            // BindMaterial sets.
            case BlendMode::Cutout:
                glDisable(GL_BLEND);
                break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                // Alpha has its own factors so that coverage adds up in the target. Source alpha
                // 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75; using the colour factors for alpha
                // would give just 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                // Adds light weighted by source alpha and leaves the target's alpha unchanged.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
        }
        if (s.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        if (s.depthTest) {
            glEnable(GL_DEPTH_TEST);
            // Less-or-equal lets geometry at exactly the stored depth through, so a surface can be
            // drawn again over itself.
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        m_state = s;
        m_stateValid = true;
    }

    // Selects program and state for the following draws. An unknown shader clears m_program, so
    // those draws are dropped and do not run with the previous shader.
    void BindPipeline(ShaderHandle h, const PipelineState& state) override {
        GLProgram* p = m_programs.Get(h);
        if (!p) {
            m_program = nullptr;
            return;
        }
        if (p != m_program) {
            glUseProgram(p->program);
            m_program = p;
        }
        // Comes after glUseProgram, since ApplyPass writes to the current program. A program used
        // for the second time in a pass has a matching serial and skips the upload.
        if (p->passSerial != m_passSerial) ApplyPass(*p);
        BindShadowUnit();
        ApplyState(state);
    }

    // Resolves a handle to a GL name and uses the white texture for empty or stale handles.
    GLuint TextureName(TextureHandle h) {
        if (GLTexture* t = m_textures.Get(h)) return t->name;
        if (GLTexture* w = m_textures.Get(m_white)) return w->name;
        return 0;
    }

    // Fills the material uniforms of the program chosen by BindPipeline, which therefore has to
    // come first. Uniform values stay in the program, so a custom parameter that this material
    // does not list keeps the value an earlier material gave it.
    void BindMaterial(const MaterialBinding& b) override {
        if (!m_program || !b.material) return;
        const Material& m = *b.material;
        GLProgram& p = *m_program;
        auto& l = p.loc;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureName(b.mainTexture));
        if (l[U_Color] >= 0) glUniform4f(l[U_Color], m.color.r, m.color.g, m.color.b, m.color.a);
        if (l[U_MainTexST] >= 0)
            glUniform4f(l[U_MainTexST], m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                        m.mainTextureOffset.y);
        if (l[U_Lit] >= 0) glUniform1f(l[U_Lit], m.lit ? 1.0f : 0.0f);
        // Only cutout materials discard; others keep fully transparent texels (blending hides them).
        if (l[U_AlphaCutoff] >= 0)
            glUniform1f(l[U_AlphaCutoff], m.blend == BlendMode::Cutout ? m.alphaCutoff : -1.0f);
        // Units 0 and 1 belong to the main texture and the shadow map, so parameter textures take
        // 2 to 15, at most 14 of them.
        int unit = 2;
        size_t texIndex = 0;
        for (const MaterialParam& param : m.Params()) {
            GLint loc = p.Named(param.name);
            if (param.kind == MaterialParam::Kind::Texture) {
                // paramTextures holds one entry per texture parameter, in the order of Params.
                // With a float, texture A and texture B, A reads entry 0 and B entry 1. The index
                // moves on even when the shader lacks the uniform, so later textures keep their
                // own entries.
                TextureHandle th =
                    texIndex < b.paramTextures.size() ? b.paramTextures[texIndex] : TextureHandle{};
                ++texIndex;
                // A skipped texture does not use up a unit. Stopping at 15 stays within the 16
                // units per fragment shader that GL 3.3 guarantees.
                if (loc < 0 || unit > 15) continue;
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
                glBindTexture(GL_TEXTURE_2D, TextureName(th));
                glUniform1i(loc, unit);
                ++unit;
                glActiveTexture(GL_TEXTURE0);
                continue;
            }
            if (loc < 0) continue;
            switch (param.kind) {
                case MaterialParam::Kind::Float:
                    glUniform1f(loc, param.value.x);
                    break;
                case MaterialParam::Kind::Vector:
                    glUniform4fv(loc, 1, &param.value[0]);
                    break;
                case MaterialParam::Kind::VectorArray:
                    if (!param.array.empty())
                        glUniform4fv(loc, static_cast<GLsizei>(param.array.size()), &param.array[0][0]);
                    break;
                default:
                    break;
            }
        }
    }

    void SetScissor(bool enabled, const IRect& r) override {
        // The rectangle uses GL's coordinates, with the origin at the lower left. Negative sizes
        // become 0 because glScissor rejects them, and an empty box hides everything. BeginPass
        // turns the test off again.
        if (enabled) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.x, r.y, std::max(0, r.width), std::max(0, r.height));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }

    // Uploads the per-object uniforms. It reads m_program without a check, so callers must have
    // ruled out null.
    void ApplyObject(const ObjectConstants& o) {
        auto& l = m_program->loc;
        if (l[U_Model] >= 0) glUniformMatrix4fv(l[U_Model], 1, GL_FALSE, &o.model[0][0]);
        if (l[U_NormalMatrix] >= 0) {
            // The inverse transpose keeps normals perpendicular under uneven scaling: with a scale
            // of (2, 1, 1) a normal's x is multiplied by 0.5, not 2. The result may not have unit
            // length. It is computed just for programs that use it.
            Mat3 n = glm::transpose(glm::inverse(Mat3(o.model)));
            glUniformMatrix3fv(l[U_NormalMatrix], 1, GL_FALSE, &n[0][0]);
        }
        if (l[U_InstanceColor] >= 0)
            glUniform4f(l[U_InstanceColor], o.instanceColor.r, o.instanceColor.g, o.instanceColor.b,
                        o.instanceColor.a);
        if (l[U_Bones] >= 0 && !o.bones.empty()) {
            // Bones beyond kMaxSkinBones are dropped.
            auto count = static_cast<GLsizei>(std::min<size_t>(o.bones.size(), kMaxSkinBones));
            glUniformMatrix4fv(l[U_Bones], count, GL_FALSE, &o.bones[0][0][0]);
        }
    }

    // Draws part of a mesh as triangles with the current pipeline and material. Stale handles, a
    // missing program and empty ranges are ignored.
    void DrawMesh(MeshHandle h, uint32_t firstIndex, uint32_t count, const ObjectConstants& o) override {
        GLMesh* m = m_meshes.Get(h);
        if (!m || !m_program || count == 0) return;
        if (firstIndex + count > m->indexCount) return;
        ApplyObject(o);
        glBindVertexArray(m->vao);
        // With an element buffer bound, the last argument is a byte offset into it and not an
        // address: firstIndex 6 becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
        glBindVertexArray(0);
    }

    // Draws geometry supplied for this one call. The data is copied into the shared stream buffers
    // before the call returns, so the spans need not outlive it.
    void DrawTransient(std::span<const GpuVertex> v, std::span<const uint32_t> i,
                       const ObjectConstants& o) override {
        if (!m_program || v.empty() || i.empty()) return;
        ApplyObject(o);
        glBindVertexArray(m_transientVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_transientVbo);
        // Orphan and refill: the driver hands out fresh storage instead of waiting on the previous draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size_bytes()), v.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size_bytes()), i.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(i.size()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    void Flush() override { glFlush(); }

    // Copies a target's colour to the window, stretching it if the sizes differ. Framebuffer 0
    // stays bound afterwards, so further drawing into a target needs a new BeginPass.
    void BlitToScreen(TargetHandle source, IVec2 screen) override {
        GLTarget* t = m_targets.Get(source);
        if (!t) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scissor test also clips blits, so a leftover rectangle would cut the picture.
        glDisable(GL_SCISSOR_TEST);
        // Equal sizes copy pixel for pixel; linear filtering is used just when the image is
        // scaled.
        glBlitFramebuffer(0, 0, t->width, t->height, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT,
                          t->width == screen.x && t->height == screen.y ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_boundFbo = 0;
    }

    // Reads a target's colour into out, resized to fit. Targets without colour return false and
    // leave out unchanged. glReadPixels waits for pending rendering, so this stalls the frame.
    bool ReadPixels(TargetHandle h, Image& out) override {
        GLTarget* t = m_targets.Get(h);
        if (!t || !t->color) return false;
        out = Image(t->width, t->height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // GL rows run bottom-up, as ours do.
        glReadPixels(0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, out.Pixels().data());
        // Restores both the read and the draw binding, so reading in the middle of a pass does not
        // disturb it.
        glBindFramebuffer(GL_FRAMEBUFFER, m_boundFbo);
        return glGetError() == GL_NO_ERROR;
    }

  private:
    bool m_es = false;
    // Records stay put while others are added (SlotPool keeps them in a deque), so m_program may point
    // into m_programs.
    SlotPool<GLMesh, MeshHandle> m_meshes;
    SlotPool<GLTexture, TextureHandle> m_textures;
    SlotPool<GLTarget, TargetHandle> m_targets;
    SlotPool<GLProgram, ShaderHandle> m_programs;
    // The program that draws will use, or null when draws should be dropped. It points into
    // m_programs and does not own the record.
    GLProgram* m_program = nullptr;
    PipelineState m_state;
    // False when GL may no longer match m_state, which forces the next ApplyState to send
    // everything.
    bool m_stateValid = false;
    PassConstants m_pass;
    // Starts at 1, so a new program with serial 0 always receives the constants on first use.
    uint64_t m_passSerial = 1;
    // The framebuffer to restore after work that binds another one; 0 is the window.
    GLuint m_boundFbo = 0;
    GLuint m_transientVao = 0, m_transientVbo = 0, m_transientEbo = 0;
    TextureHandle m_white;
    TargetHandle m_dummyShadow;
};

}  // namespace

// Checks the current context before building the device, and returns null with a log message if
// there is none or it is too old. The context must stay current while the device is used.
std::unique_ptr<RenderDevice> CreateGLDevice() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString returns null when no context is current.
    if (!version) {
        LogError("No current OpenGL context");
        return nullptr;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    bool es = std::strstr(version, "OpenGL ES") != nullptr;
    // Desktop GL needs at least 3.3 and ES at least 3.0: desktop 3.2 is refused, while 4.1 and ES
    // 3.0 pass.
    if ((!es && (major < 3 || (major == 3 && minor < 3))) || (es && major < 3)) {
        LogError("OpenGL 3.3 or OpenGL ES 3.0 needed, found {0}", version);
        return nullptr;
    }
    LogInfo("OpenGL {0} on {1}", version, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return std::make_unique<GLDevice>();
}

}  // namespace engine
