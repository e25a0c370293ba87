/*
 * Draws one OpenGL ES 3.0 frame from the engine's state. Renderer forwards each call to Impl,
 * which owns the GL objects and the scene, view, size and counters that its passes share.
 * Construction reads the font, starts the shader builds and uploads the meshes and the atlas; the
 * first render then reads the build results before it draws. A frame collects the scene, clears,
 * and draws sky, meshes, shadows with smoke, additive sprites and finally the screen overlay. That
 * order matters: the sky leaves no depth behind it, the sprites test against the depth of the
 * meshes, and the overlay covers them all.
 */
#include "render/renderer.hpp"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "render/font.hpp"
#include "render/gl.hpp"
#include "render/overlay.hpp"
#include "render/scene_draw.hpp"
#include "render/shell_overlay.hpp"
#include "render/ui_batch.hpp"
#include "render/view.hpp"

namespace render {
namespace {

// Locations 2 to 5 carry the columns of the model matrix and 6 the colour, once per instance, as
// make_mesh sets them up. The normal is divided by the squared length of each column: with a scale
// of 2 along x, that column has length 2 and s2.x is 4, so the normal's x ends up times 2/4 = 0.5,
// the inverse scale. This holds for rotation times scale, not for a sheared matrix. The floor of
// 1e-8 keeps a zero scale from dividing by zero.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec4 a_color;
uniform mat4 u_view_projection;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    mat3 m = mat3(model);
    // Inverse-transpose of rotation times scale, without an inverse per vertex.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    v_normal = m * (a_normal / max(s2, vec3(1e-8)));
    v_world = world.xyz;
    v_color = a_color;
    gl_Position = u_view_projection * world;
}
)";

// The colour's alpha is not opacity but the glow flag from SceneCollector: 0 takes the lit colour,
// 1 the unlit glow, and the output is opaque either way. Fog grows linearly between u_fog.x and
// u_fog.y: from 40 to 100, a point at distance 70 gets 0.5. It stops at 0.88, so far shapes keep a
// trace of their own colour, and the divisor of at least 1 covers equal start and end.
const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_sky_top;
uniform vec3 u_sky_bottom;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_light_direction), 0.0);
    vec3 sky = mix(u_sky_bottom * 0.55, u_sky_top, n.y * 0.5 + 0.5);
    vec3 lit = v_color.rgb * (u_ambient * (0.6 + 0.6 * sky) + u_light_color * diffuse * 0.85);
    // A rim of sky light on the edges lifts the figures off the backdrop.
    vec3 to_eye = normalize(u_camera - v_world);
    float rim = pow(1.0 - max(dot(n, to_eye), 0.0), 3.0);
    lit += rim * 0.35 * u_sky_top * (1.0 - v_color.a);
    vec3 glow = v_color.rgb * 1.15 + vec3(0.3);
    vec3 c = mix(lit, glow, v_color.a);
    float d = distance(v_world, u_camera);
    float fog = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 1.0), 0.0, 0.88);
    o_color = vec4(mix(c, u_fog_color, fog), 1.0);
}
)";

// One triangle larger than the screen, made from the vertex number alone: 0, 1 and 2 give (-1,-1),
// (3,-1) and (-1,3), which covers the whole clip square without a diagonal seam. v_far is the
// world point on the far plane behind each corner, from which the fragment shader takes the view
// direction.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 u_inverse_view_projection;
out vec3 v_far;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = u_inverse_view_projection * vec4(p, 1.0, 1.0);
    v_far = far.xyz / far.w;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

// By the height of the view direction: sky above the horizon, a darker haze below it.
const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 v_far;
uniform vec3 u_camera;
uniform vec3 u_sky_top;
uniform vec3 u_sky_bottom;
uniform vec3 u_sun;
uniform vec3 u_sun_color;
uniform float u_sun_size;
uniform float u_stars;
out vec4 o_color;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
    vec3 dir = normalize(v_far - u_camera);
    float h = dir.y;
    vec3 above = mix(u_sky_bottom, u_sky_top, smoothstep(0.0, 0.4, h));
    vec3 below = mix(u_sky_bottom, u_sky_bottom * 0.5, smoothstep(0.0, 0.35, -h));
    vec3 c = h >= 0.0 ? above : below;
    // The sun (or moon): a disc with a soft glow around it.
    float a = degrees(acos(clamp(dot(dir, normalize(u_sun)), -1.0, 1.0)));
    c += u_sun_color * (smoothstep(u_sun_size, u_sun_size * 0.85, a) + 0.35 * exp(-a / (u_sun_size * 4.0)));
    // Stars, fixed to the sky.
    if (u_stars > 0.5 && h > 0.05) {
        vec3 cell = floor(dir * 220.0);
        float s = hash(cell);
        c += vec3(step(0.985, s) * smoothstep(0.05, 0.3, h) * (0.5 + 0.5 * hash(cell + 1.0)));
    }
    o_color = vec4(c, 1.0);
}
)";

// The corners arrive in world space, already turned towards the camera or laid flat by push_quad.
// The uv runs from -1 to 1, so its length in the fragment shader is the distance from the centre
// in radii.
const char* kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

// Premultiplied: additive sprites blend with (one, one), shadows with (one, one - alpha).
const char* kSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    float r = length(v_uv);
    float a = v_color.a * pow(max(1.0 - r, 0.0), 1.4);
    o_color = vec4(v_color.rgb * a, a);
}
)";

// Positions are pixels from the top left corner, so y is flipped on the way to clip space: on a
// screen 800 wide, x = 200 becomes -0.5, and y = 0 becomes 1, the top edge. Shape and box are
// flat, taken from one vertex of each triangle, so the vertices of a shape must agree on them.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_shape;
layout(location = 4) in vec4 a_box;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
flat out vec2 v_shape;
flat out vec4 v_box;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    v_box = a_box;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// v_shape.x picks the mode: 0 fills, 1 is a glyph whose outline lies at 0.5 in the distance field,
// 2 a disc, 3 a ring with inner radius v_shape.y, 4 a rounded box, 5 a triangle pointing up,
// right, down or left for v_shape.y 0 to 3. Modes 4 and 5 must be tested before the last branch,
// which takes everything from 2 up. For mode 4, v_box holds half size, corner radius and border
// width: with half size (50,20) and radius 5, the point (50,0) has d = 0 and gets half coverage.
const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
flat in vec2 v_shape;
flat in vec4 v_box;
uniform sampler2D u_atlas;
uniform float u_atlas_size;
out vec4 o_color;
void main() {
    int mode = int(v_shape.x + 0.5);
    float a = 1.0;
    if (mode == 1) {
        float d = texture(u_atlas, v_uv / u_atlas_size).r;
        float w = max(fwidth(d) * 0.7, 0.004);
        a = smoothstep(0.5 - w, 0.5 + w, d);
    } else if (mode == 4) {
        // Rounded rectangle by its distance to the edge, in pixels.
        vec2 q = abs(v_uv) - v_box.xy + vec2(v_box.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_box.z;
        a = 1.0 - smoothstep(-0.5, 0.5, d);
        if (v_box.w > 0.0) a *= smoothstep(-v_box.w - 0.5, -v_box.w + 0.5, d);
    } else if (mode == 5) {
        int dir = int(v_shape.y + 0.5);
        vec2 p = v_uv;
        if (dir == 1) p = vec2(p.y, -p.x);
        else if (dir == 2) p = vec2(p.x, -p.y);
        else if (dir == 3) p = vec2(-p.y, p.x);
        // Pointing up (screen y grows down): apex at p.y = -1, base at p.y = 1.
        float edge = abs(p.x) - (p.y + 1.0) * 0.5;
        float w = max(fwidth(edge), 0.001);
        a = (1.0 - smoothstep(-w, w, edge)) * (1.0 - smoothstep(1.0 - w, 1.0, p.y));
    } else if (mode >= 2) {
        float r = length(v_uv);
        float w = max(fwidth(r), 0.001);
        a = 1.0 - smoothstep(1.0 - w, 1.0, r);
        if (mode == 3) a *= smoothstep(v_shape.y - w, v_shape.y, r);
    }
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

// Does not ask for the compile status, because that query would wait for the compiler.
// finish_program asks for it later, and only if the link has failed.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// A program being built. Its build is asked for at once and its result read only when it is
// first needed: reading it waits for the GL to finish, which meanwhile builds every program
// (in parallel where the browser can) while the game loads its scene.
struct ProgramBuild {
    // finish_program sets the two shaders back to 0 once they are deleted; the program stays and
    // is owned by Impl.
    GLuint program = 0, vertex = 0, fragment = 0;
    // Used in error messages. The pointer is stored, not the text, so it must outlive the build;
    // the callers pass literals.
    const char* name = "";
};

// Links without knowing whether the shaders compiled. That is allowed: a shader that failed makes
// the link fail too, so the link status alone tells whether the whole build worked.
ProgramBuild start_program(const char* vertex, const char* fragment, const char* name) {
    ProgramBuild b;
    b.name = name;
    b.vertex = compile(GL_VERTEX_SHADER, vertex);
    b.fragment = compile(GL_FRAGMENT_SHADER, fragment);
    b.program = glCreateProgram();
    glAttachShader(b.program, b.vertex);
    glAttachShader(b.program, b.fragment);
    glLinkProgram(b.program);
    return b;
}

// Throws std::runtime_error with the GL's log when the program did not build; the shaders go
// either way (the program keeps what it needs).
void finish_program(ProgramBuild& b) {
    // This query is the one that waits for the GL to finish the program.
    GLint linked = 0;
    glGetProgramiv(b.program, GL_LINK_STATUS, &linked);
    std::string error;
    if (!linked) {
        char log[2048] = {};
        // Looks for the cause in the shaders first, since the link log says little when one of
        // them did not compile. The vertex shader is reported before the fragment shader, and the
        // link log is used when both compiled.
        for (const auto& [shader, kind] :
             {std::pair{b.vertex, "vertex"}, {b.fragment, "fragment"}}) {
            GLint ok = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (ok) continue;
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            error = std::string("the ") + b.name + " " + kind + " shader does not build: " + log;
            break;
        }
        if (error.empty()) {
            glGetProgramInfoLog(b.program, sizeof log, nullptr, log);
            error = std::string("the ") + b.name + " shaders do not link: " + log;
        }
    }
    // An attached shader is merely marked for deletion, so detaching first lets its memory go at
    // once.
    glDetachShader(b.program, b.vertex);
    glDetachShader(b.program, b.fragment);
    glDeleteShader(b.vertex);
    glDeleteShader(b.fragment);
    b.vertex = b.fragment = 0;
    // Thrown last so that the clean-up above has run. The program itself is not deleted on
    // failure; Impl's destructor does that.
    if (!error.empty()) throw std::runtime_error(error);
}

// One corner of a sprite, laid out as make_sprite_buffers describes it to the GL. The colour is
// not premultiplied; the fragment shader multiplies it by the alpha.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// The GL objects of one primitive: vertices and indices are written once, the instance buffer anew
// in each frame that draws the primitive. The vertex array remembers which buffer each attribute
// reads.
struct MeshBuffers {
    GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
    GLsizei index_count = 0;
};

// While a buffer is bound, GL takes the pointer argument as a byte offset into it, so 12 is passed
// as the pointer value 12 and is not an address.
const void* offset_of(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// A vertex attribute of `count` floats, `offset` bytes into a record of `stride` bytes, read
// from the buffer bound to GL_ARRAY_BUFFER.
void float_attribute(GLuint index, GLint count, std::size_t stride, std::size_t offset) {
    // The attribute keeps the buffer that is bound at this moment; binding another one afterwards
    // does not change it. A vertex array must be bound too, as it stores the setting.
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          offset_of(offset));
}

}  // namespace

// Everything behind Renderer. The passes talk to each other through these members: render fills
// scene, view, width and height, and the draw methods read them and add to stats.
struct Renderer::Impl {
    Font font;
    // Holds the address of font, so font must be declared before it and Impl must not move;
    // Renderer keeps Impl on the heap for its whole life.
    UiBatch ui{&font};
    SceneCollector collector;
    SceneDraw scene;
    FrameStats stats;
    // Not owned. While it is null, draw_ui leaves the shell overlay out.
    const platform::shell::Shell* shell = nullptr;
    View view;
    // Size of the latest frame, at least 1 by 1 once render has run. Before that it is 0, and
    // read_pixels returns an empty image.
    int width = 0, height = 0;

    // Copied from builds as soon as the builds start, so the names exist before it is known
    // whether the programs linked. finish_programs must succeed before they are used.
    GLuint mesh_program = 0, sky_program = 0, sprite_program = 0, ui_program = 0;
    std::vector<ProgramBuild> builds;  // until the first frame reads their results
    std::string build_error;
    // Indexed by the value of Primitive, as scene.instances is; both must keep the same order.
    MeshBuffers meshes[kPrimitiveCount];
    // Has no attributes. The sky needs none, but the draw call still gets a vertex array of its
    // own, so it cannot read another pass's settings.
    GLuint empty_vao = 0;
    GLuint sprite_vao = 0, sprite_buffer = 0;
    GLuint ui_vao = 0, ui_buffer = 0, ui_index_buffer = 0;
    GLuint atlas = 0;
    // Filled and drawn twice a frame, once for each blend function; kept as a member to reuse its
    // memory.
    std::vector<SpriteVertex> sprite_vertices;

    // The GL context must be current. The font is read in the initialiser list, before any GL
    // object exists, so a font that cannot be read throws with nothing to release.
    Impl(const std::filesystem::path& font_file, const StepObserver& after_step) : font(font_file) {
        // Calling an empty std::function throws, hence the test: by default there is no observer.
        const auto done = [&](const char* step) {
            if (after_step) after_step(step);
        };
        done("font");
        // All four builds start before any result is read, which lets the GL overlap them. The
        // indices below depend on this order.
        builds = {start_program(kMeshVertex, kMeshFragment, "scene"),
                  start_program(kSkyVertex, kSkyFragment, "sky"),
                  start_program(kSpriteVertex, kSpriteFragment, "sprite"),
                  start_program(kUiVertex, kUiFragment, "screen")};
        mesh_program = builds[0].program;
        sky_program = builds[1].program;
        sprite_program = builds[2].program;
        ui_program = builds[3].program;
        done("shaders");
        for (int i = 0; i < kPrimitiveCount; ++i)
            make_mesh(meshes[i], build_mesh(static_cast<Primitive>(i)));
        glGenVertexArrays(1, &empty_vao);
        make_sprite_buffers();
        make_ui_buffers();
        done("meshes");
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        // Atlas rows are single bytes with no padding. The default alignment of 4 would skip bytes
        // at the end of each row if the width were not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, font.atlas().data());
        // The default minifying filter needs mipmaps; none are uploaded, so without this line the
        // texture would be incomplete and the text would not show. Linear filtering also smooths
        // the distance values between texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The element buffer binding belongs to the bound vertex array, so leaving one bound would
        // let a later bind elsewhere change it.
        glBindVertexArray(0);
        done("atlas");
    }

    // The GL context must still be current. Names that are 0 are ignored by the delete calls, so
    // no test is needed.
    ~Impl() {
        for (auto& m : meshes) {
            glDeleteBuffers(1, &m.vertices);
            glDeleteBuffers(1, &m.indices);
            glDeleteBuffers(1, &m.instances);
            glDeleteVertexArrays(1, &m.vao);
        }
        glDeleteBuffers(1, &sprite_buffer);
        glDeleteBuffers(1, &ui_buffer);
        glDeleteBuffers(1, &ui_index_buffer);
        glDeleteVertexArrays(1, &sprite_vao);
        glDeleteVertexArrays(1, &ui_vao);
        glDeleteVertexArrays(1, &empty_vao);
        glDeleteTextures(1, &atlas);
        // Holds entries only if their results were never read, for example when no frame was
        // drawn. Finished builds have left the list and their shaders are gone already; the
        // programs are deleted through the four names below.
        for (const ProgramBuild& b : builds)
            for (GLuint shader : {b.vertex, b.fragment}) glDeleteShader(shader);
        for (GLuint p : {mesh_program, sky_program, sprite_program, ui_program}) glDeleteProgram(p);
    }

    // Binds the vertex array first, because it records the attribute settings and the index buffer
    // made after it. Locations 0 and 1 advance per vertex, 2 to 6 per instance, matching the mesh
    // vertex shader.
    void make_mesh(MeshBuffers& m, const MeshData& data) {
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        float_attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
        float_attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        glGenBuffers(1, &m.indices);
        // Recorded in the vertex array, which is why draw_meshes binds the vertex array and not
        // the index buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.index_count = static_cast<GLsizei>(data.indices.size());
        // Gets no storage yet; draw_meshes allocates it to fit the frame's instances. The
        // attributes refer to the buffer's name, so they stay valid when the storage is replaced.
        glGenBuffers(1, &m.instances);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        // A matrix attribute takes four locations, one per column. Column 2, for example, is
        // location 4 and starts 32 bytes into the model. A divisor of 1 moves on once per instance
        // instead of once per vertex.
        for (int c = 0; c < 4; ++c) {
            float_attribute(2 + c, 4, sizeof(Instance),
                            offsetof(Instance, model) + sizeof(glm::vec4) * c);
            glVertexAttribDivisor(2 + c, 1);
        }
        float_attribute(6, 4, sizeof(Instance), offsetof(Instance, color));
        glVertexAttribDivisor(6, 1);
    }

    void make_sprite_buffers() {
        glGenVertexArrays(1, &sprite_vao);
        glBindVertexArray(sprite_vao);
        glGenBuffers(1, &sprite_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, sprite_buffer);
        float_attribute(0, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
        float_attribute(1, 2, sizeof(SpriteVertex), offsetof(SpriteVertex, uv));
        float_attribute(2, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
    }

    // The five locations must match the inputs of the UI vertex shader. Both buffers stay empty
    // until draw_ui fills them.
    void make_ui_buffers() {
        glGenVertexArrays(1, &ui_vao);
        glBindVertexArray(ui_vao);
        glGenBuffers(1, &ui_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, ui_buffer);
        float_attribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
        float_attribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
        float_attribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
        float_attribute(3, 2, sizeof(UiVertex), offsetof(UiVertex, shape));
        float_attribute(4, 4, sizeof(UiVertex), offsetof(UiVertex, box));
        glGenBuffers(1, &ui_index_buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_index_buffer);
    }

    // Gives -1 for a uniform that the GL dropped as unused, and the glUniform calls ignore that
    // location.
    GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
    // glUniform writes to the program in use, so `program` must have been made current before; the
    // argument serves only to find the location.
    void set3(GLuint program, const char* name, glm::vec3 v) {
        glUniform3fv(uniform(program, name), 1, glm::value_ptr(v));
    }

    // Drawn first with depth test and depth writes off: it fills the screen and leaves the cleared
    // depth, so every mesh in view can be drawn over it.
    void draw_sky(const glm::mat4& vp) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glUseProgram(sky_program);
        // Takes the corners of the screen back into the world, so the sky follows the same
        // projection as the meshes.
        const glm::mat4 inverse = glm::inverse(vp);
        glUniformMatrix4fv(uniform(sky_program, "u_inverse_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(inverse));
        set3(sky_program, "u_camera", scene.camera.position);
        set3(sky_program, "u_sky_top", scene.camera.sky_top);
        set3(sky_program, "u_sky_bottom", scene.camera.sky_bottom);
        set3(sky_program, "u_sun", scene.camera.sun);
        set3(sky_program, "u_sun_color", scene.camera.sun_color);
        // The shader divides by this size, in degrees, and uses it for both edges of a smoothstep,
        // so it must stay above zero.
        glUniform1f(uniform(sky_program, "u_sun_size"), std::max(scene.camera.sun_size, 0.1f));
        glUniform1f(uniform(sky_program, "u_stars"), scene.camera.stars ? 1.0f : 0.0f);
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.draw_calls;
    }

    // Draws each primitive that has instances with a single instanced call. The order of the
    // primitives does not matter, as the fragments are opaque and the depth test sorts them.
    void draw_meshes(const glm::mat4& vp) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        // The world's z points into the screen, which mirrors it: outside faces wind clockwise.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glUseProgram(mesh_program);
        glUniformMatrix4fv(uniform(mesh_program, "u_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(vp));
        set3(mesh_program, "u_light_direction", scene.light.direction);
        set3(mesh_program, "u_light_color", scene.light.color);
        set3(mesh_program, "u_ambient", scene.light.ambient);
        set3(mesh_program, "u_sky_top", scene.camera.sky_top);
        set3(mesh_program, "u_sky_bottom", scene.camera.sky_bottom);
        set3(mesh_program, "u_camera", scene.camera.position);
        set3(mesh_program, "u_fog_color", scene.camera.fog_color);
        glUniform2f(uniform(mesh_program, "u_fog"), scene.camera.fog_start, scene.camera.fog_end);
        for (int i = 0; i < kPrimitiveCount; ++i) {
            const auto& list = scene.instances[i];
            if (list.empty()) continue;
            // A plane has no thickness and may be seen from behind, so both sides are drawn; the
            // fragment shader turns the normal round for the back.
            if (static_cast<Primitive>(i) == Primitive::plane)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            MeshBuffers& m = meshes[i];
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.instances);
            // Replacing the whole storage each frame lets the GL hand out fresh memory instead of
            // waiting for a draw that still reads the old one.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)),
                         list.data(), GL_STREAM_DRAW);
            // The null pointer is offset 0 in the recorded index buffer. The index type must match
            // the std::uint16_t that make_mesh uploads.
            glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(list.size()));
            ++stats.draw_calls;
            stats.instances += static_cast<int>(list.size());
        }
        // The sprite and UI quads that follow may wind either way, and culling would drop some of
        // them.
        glDisable(GL_CULL_FACE);
    }

    // u and v reach from the centre to the middle of two sides, so they are half the size: u =
    // (2,0,0) and v = (0,0,2) give a flat square 4 units wide. The corners lie at distance 1.41 in
    // uv, beyond the radius of 1 where the shader fades to nothing, so the square's outline does
    // not show.
    void push_quad(glm::vec3 center, glm::vec3 u, glm::vec3 v, glm::vec4 color) {
        const SpriteVertex a{center - u - v, {-1, -1}, color}, b{center + u - v, {1, -1}, color},
            c{center + u + v, {1, 1}, color}, d{center - u + v, {-1, 1}, color};
        sprite_vertices.insert(sprite_vertices.end(), {a, b, c, a, c, d});
    }

    // Draws whatever push_quad has gathered. The caller sets blending and depth state first and
    // clears the list before the next batch.
    void draw_sprite_batch(const glm::mat4& vp) {
        if (sprite_vertices.empty()) return;
        glUseProgram(sprite_program);
        glUniformMatrix4fv(uniform(sprite_program, "u_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(vp));
        glBindVertexArray(sprite_vao);
        glBindBuffer(GL_ARRAY_BUFFER, sprite_buffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(sprite_vertices.size() * sizeof(SpriteVertex)),
                     sprite_vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprite_vertices.size()));
        ++stats.draw_calls;
    }

    // Depth is tested but not written: meshes hide the sprites behind them, while overlapping
    // sprites do not cut into each other.
    void draw_shadows_and_sprites(const glm::mat4& vp) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);

        sprite_vertices.clear();
        // Laid flat along x and z, and raised by 0.02 so that it does not flicker against the
        // ground at the same depth. A strength of 0.5 gives an alpha of 0.275, leaving 72.5% of
        // the ground's colour at the centre.
        for (const BlobShadow& s : scene.shadows)
            push_quad(s.center + glm::vec3(0, 0.02f, 0), {s.radius, 0, 0}, {0, 0, s.radius},
                      glm::vec4(0, 0, 0, 0.55f * s.strength));
        stats.shadows = static_cast<int>(scene.shadows.size());
        // Quads spanned by the camera's own axes face the screen from wherever the camera looks.
        const glm::vec3 right = scene.camera.right, up = scene.camera.up;
        // Smoke and dust darken what is behind them, in the same batch as the shadows.
        for (const Sprite& s : scene.smoke)
            push_quad(s.center, right * s.radius, up * s.radius, s.color);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        draw_sprite_batch(vp);

        sprite_vertices.clear();
        for (const Sprite& s : scene.sprites)
            push_quad(s.center, right * s.radius, up * s.radius, s.color);
        stats.sprites = static_cast<int>(scene.sprites.size());
        // Adding light gives the same result in any order, so the glowing sprites need no sorting
        // by depth.
        glBlendFunc(GL_ONE, GL_ONE);
        draw_sprite_batch(vp);
        glDepthMask(GL_TRUE);
    }

    // Rebuilds the overlay from nothing each frame. It is one batch without a depth test, so what
    // is added later lies on top: the shell must follow the game's overlay.
    void draw_ui(platform::Engine& engine) {
        ui.clear();
        build_overlay(engine, width, height, ui, &scene, &view, shell);
        // The two ratios are framebuffer pixels per unit of the engine's screen: a framebuffer
        // 1600 wide over a screen of 800 gives 2. The lower limit of 1 avoids a division by zero.
        if (shell)
            build_shell_overlay(engine, *shell,
                                static_cast<float>(width) / std::max(engine.screen_width(), 1),
                                static_cast<float>(height) / std::max(engine.screen_height(), 1),
                                width, height, ui);
        stats.ui_vertices = static_cast<int>(ui.vertices().size());
        if (ui.indices().empty()) return;
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // The UI shader does not premultiply its colour, so the source is weighted by its alpha
        // here, unlike in the sprite passes.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(ui_program);
        glUniform2f(uniform(ui_program, "u_screen"), static_cast<float>(width),
                    static_cast<float>(height));
        glUniform1f(uniform(ui_program, "u_atlas_size"), static_cast<float>(Font::kAtlasSize));
        glUniform1i(uniform(ui_program, "u_atlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        // Must come before the index buffer is bound below, as that binding is written into the
        // current vertex array.
        glBindVertexArray(ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, ui_buffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(ui.vertices().size() * sizeof(UiVertex)),
                     ui.vertices().data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_index_buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(ui.indices().size() * sizeof(std::uint32_t)),
                     ui.indices().data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ui.indices().size()), GL_UNSIGNED_INT,
                       nullptr);
        ++stats.draw_calls;
    }

    // The programs' results, read once: by the first frame the GL has had the scene's load
    // to build them in.
    void finish_programs() {
        // The failed build has already left the list, so without the stored text the next frame
        // would go on and draw with a program that did not link.
        if (!build_error.empty()) throw std::runtime_error(build_error);
        while (!builds.empty()) {
            // Taken off the list before it is finished: finish_program deletes the shaders even
            // when it throws, and the destructor must not find their names again.
            ProgramBuild b = builds.back();
            builds.pop_back();
            try {
                finish_program(b);
            } catch (const std::runtime_error& e) {
                build_error = e.what();  // every later frame fails the same way
                throw;
            }
        }
    }

    // Reads the build results before it touches any state, so a failed build throws with the frame
    // not yet begun. The counters are reset before the passes add to them.
    void render(platform::Engine& engine, int w, int h) {
        finish_programs();
        // A minimised window can report 0, which would divide by zero in the aspect ratio and the
        // UI scale.
        width = std::max(w, 1);
        height = std::max(h, 1);
        stats = {};
        // Must precede the clear and make_view, since both the background colour and the view come
        // from the collected camera.
        collector.collect(engine, scene);
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
        // glClear respects the depth mask; with writes off, the old depth would survive and hide
        // the new frame.
        glDepthMask(GL_TRUE);
        glClearColor(scene.camera.sky_bottom.r, scene.camera.sky_bottom.g,
                     scene.camera.sky_bottom.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view = make_view(scene.camera, width, height, scene.shake);
        const glm::mat4 vp = view.view_projection;
        draw_sky(vp);
        draw_meshes(vp);
        draw_shadows_and_sprites(vp);
        draw_ui(engine);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    // Reads from the framebuffer bound now, at the size of the latest render, and returns RGBA
    // rows from the top down.
    Image read_pixels() const {
        Image image{width, height,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        // GL rows start at the bottom.
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        std::vector<std::uint8_t> swap(row);
        // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, and the
        // middle row stays.
        for (int y = 0; y < height / 2; ++y) {
            auto* a = image.rgba.data() + row * y;
            auto* b = image.rgba.data() + row * (height - 1 - y);
            std::copy(a, a + row, swap.data());
            std::copy(b, b + row, a);
            std::copy(swap.data(), swap.data() + row, b);
        }
        // Blending also changes the stored alpha: a UI pixel at 0.5 over an opaque one leaves 0.25
        // + 0.5 = 0.75. The picture is meant to be opaque, so alpha is set outright.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        return image;
    }
};

Renderer::Renderer(const std::filesystem::path& font_file, const StepObserver& after_step)
    : impl_(std::make_unique<Impl>(font_file, after_step)) {}
// Defaulted in this file because the unique_ptr can delete Impl only where its definition is
// known.
Renderer::~Renderer() = default;
void Renderer::render(platform::Engine& engine, int width, int height) {
    impl_->render(engine, width, height);
}
void Renderer::set_shell(const platform::shell::Shell* shell) { impl_->shell = shell; }
// The reference stays valid as long as the Renderer, but the next render overwrites the numbers
// behind it.
const FrameStats& Renderer::stats() const { return impl_->stats; }
Image Renderer::read_pixels() const { return impl_->read_pixels(); }
std::vector<std::string> Renderer::take_warnings() { return impl_->collector.take_warnings(); }

void Renderer::set_show_triggers(bool show) { impl_->collector.set_show_triggers(show); }

}  // namespace render
