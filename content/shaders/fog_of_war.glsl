// Fog of war: the picture darkens with the distance to the nearest light marker. Positions are viewport
// points (x, y, depth) with the intensity in w; a marker behind the camera or of zero intensity lights
// nothing. Inside _MaxDistance (picture heights) the picture is clear; the fog closes over _Smoothness more.
uniform mat4 u_model;
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0));
}
#endif
#ifdef FRAGMENT
in vec2 v_uv;
uniform sampler2D u_mainTex;
uniform vec4 m_lightPositions[4];
uniform vec4 m_lightColors[4];
uniform float _MaxDistance;
uniform float _Smoothness;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 scene = texture(u_mainTex, v_uv);
    // Distances in units of the picture's height, so the clear patch is round on any aspect.
    vec2 size = vec2(textureSize(u_mainTex, 0));
    vec2 aspect = vec2(size.x / max(size.y, 1.0), 1.0);
    float light = 0.0;
    vec3 tint = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        vec4 p = m_lightPositions[i];
        if (p.w <= 0.0 || p.z <= 0.0) continue;
        float d = distance(v_uv * aspect, p.xy * aspect);
        float reach = p.w * (1.0 - smoothstep(_MaxDistance, _MaxDistance + max(_Smoothness, 1e-4), d));
        light = max(light, reach);
        tint += m_lightColors[i].rgb * m_lightColors[i].a * reach;
    }
    vec3 lit = scene.rgb * (0.12 + 0.88 * clamp(light, 0.0, 1.0));
    o_color = vec4(lit + scene.rgb * tint * 0.15, scene.a);
}
#endif
