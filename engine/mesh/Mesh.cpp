/*
 * Keeps a mesh's derived data in step with its public arrays. Edits go unnoticed until MarkChanged
 * refreshes bounds and version; RecalculateNormals doesn't call it, so run that first. Its
 * indexing is unchecked and relies on indices that would pass Validate.
 */
#include "engine/mesh/Mesh.h"

#include <atomic>

namespace engine {

// Shared by all meshes, so separate MarkChanged calls get different numbers, even across threads;
// starting at 1 leaves 0 for a mesh not yet marked.
static std::atomic<uint64_t> s_meshVersion{1};

size_t Mesh::TriangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes) n += s.indices.size() / 3;
    return n;
}

void Mesh::MarkChanged() {
    if (positions.empty()) {
        m_bounds = {};
    } else {
        Vec3 mn = positions[0], mx = positions[0];
        for (auto& p : positions) {
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        m_bounds = Bounds::FromMinMax(mn, mx);
    }
    m_version = s_meshVersion++;
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    for (auto& s : subMeshes) {
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            // Clockwise front faces in our left-handed frame: (b - a) x (c - a) points outwards.
            Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            // The cross product's length is twice the triangle's area, so larger faces weigh more:
            // right-angle legs of 2 add length 4, legs of 1 add 1.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    // Vertices without triangles end with a zero normal, not NaN.
    for (auto& n : normals) n = SafeNormalize(n);
}

std::vector<uint32_t> Mesh::AllIndices() const {
    std::vector<uint32_t> all;
    // No offset is needed, as sub-meshes index the same vertex arrays.
    for (auto& s : subMeshes) all.insert(all.end(), s.indices.begin(), s.indices.end());
    return all;
}

bool Mesh::Validate(std::string* error) const {
    auto fail = [&](const char* m) {
        if (error) *error = m;
        return false;
    };
    size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return fail("normals and positions differ in count");
    if (!uvs.empty() && uvs.size() != n) return fail("uvs and positions differ in count");
    if (!colors.empty() && colors.size() != n) return fail("colors and positions differ in count");
    for (auto& s : subMeshes) {
        if (s.indices.size() % 3 != 0) return fail("a sub-mesh index count is not a multiple of 3");
        for (auto i : s.indices)
            if (i >= n) return fail("an index is out of range");
    }
    return true;
}

}  // namespace engine
