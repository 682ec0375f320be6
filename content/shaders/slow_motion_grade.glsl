// Slow-motion grade: darkened corners, drained colour and a cool tint, all scaled by u_strength (0..1).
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
uniform float u_strength;
uniform float u_vignette;
uniform float u_desaturation;
uniform vec4 u_tint;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 scene = texture(u_mainTex, v_uv);
    float s = clamp(u_strength, 0.0, 1.0);
    float grey = dot(scene.rgb, vec3(0.299, 0.587, 0.114));
    vec3 graded = mix(scene.rgb, vec3(grey), u_desaturation * s);
    graded = mix(graded, graded * u_tint.rgb, s);
    // Round on any aspect: distance from the centre in units of the picture's height.
    vec2 size = vec2(textureSize(u_mainTex, 0));
    vec2 d = (v_uv - 0.5) * vec2(size.x / max(size.y, 1.0), 1.0);
    float edge = smoothstep(0.35, 0.95, length(d));
    graded *= 1.0 - u_vignette * s * edge;
    o_color = vec4(graded, scene.a);
}
#endif
