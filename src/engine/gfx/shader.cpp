/*
 * Compiles a shader program on first use and fills its uniforms on each use. The program and its
 * uniform locations are valid only in the context generation that built them, so GL calls on a
 * stored program are made only when the generations match, and use rebuilds after a change.
 * Uniforms are kept by name, which lets build look up their locations again. A failed build is
 * remembered and not tried again.
 */
#include "engine/gfx/shader.hpp"

#include "engine/gfx/internal/gl.hpp"
#include "engine/log.hpp"

namespace eng {

namespace {

const char* const kDefaultVertexText = R"(#version 300 es
in vec4 position;
in vec2 uv;
in vec4 color;
uniform mat4 transform;
out mediump vec2 vUV;
out lowp vec4 vColor;
void main() {
  gl_Position = transform * position;
  vUV = uv;
  vColor = color;
}
)";

const char* kDefaultFragment = R"(#version 300 es
precision mediump float;
in mediump vec2 vUV;
in lowp vec4 vColor;
uniform sampler2D sampler;
out vec4 fragColor;
void main() {
  fragColor = texture(sampler, vUV) * vColor;
}
)";

GLuint compile(GLenum type, const std::string& src, std::string& log) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    GLsizei n = 0;
    glGetShaderInfoLog(s, sizeof buf, &n, buf);
    log = std::string(buf, static_cast<std::size_t>(n));
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

const char* const kDefaultVertexSource = kDefaultVertexText;

Shader::Shader(std::string vertexSource, std::string fragmentSource, std::string name)
    : vertex_(std::move(vertexSource)), fragment_(std::move(fragmentSource)), name_(std::move(name)) {}

Shader::~Shader() {
  // A program from an earlier generation went with its context, and its number may now belong to
  // another object.
  if (program_ && generation_ == gl::contextGeneration()) glDeleteProgram(program_);
}

std::shared_ptr<Shader> Shader::makeDefault() {
  auto s = std::make_shared<Shader>(kDefaultVertexSource, kDefaultFragment, "default");
  s->declareTransform("transform");
  s->declareKeepsOpacity();
  return s;
}

bool Shader::keepsOpacity() const {
  // Until the first use has built the program the answer is false, so whatever lies below is still
  // drawn.
  if (!keepsOpacity_ || !program_ || generation_ != gl::contextGeneration()) return false;
  for (const auto& c : colors_)
    if (c.location >= 0 && c.node && c.node->value().a < 0) return false;
  return true;
}

void Shader::declareTransform(const std::string& uniform) {
  transforms_.push_back(uniform);
  if (program_ && generation_ == gl::contextGeneration())
    transformLocations_.push_back(glGetUniformLocation(program_, uniform.c_str()));
}

void Shader::linkColor(const std::string& uniform, std::shared_ptr<ColorNode> node) {
  // Linking a name again swaps the node and keeps the location already found.
  for (auto& c : colors_)
    if (c.name == uniform) {
      c.node = std::move(node);
      return;
    }
  colors_.push_back({uniform, std::move(node), -1});
  if (program_ && generation_ == gl::contextGeneration())
    colors_.back().location = glGetUniformLocation(program_, uniform.c_str());
}

bool Shader::build() {
  std::string log;
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_, log);
  // The fragment stage is compiled only if the vertex stage succeeded, so the log holds the
  // message of the stage that failed.
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment_, log) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    logLine("shader \"" + name_ + "\": compile failed: " + log);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Attribute bindings take effect at link time, so they must come before glLinkProgram.
  glBindAttribLocation(p, 0, "position");
  glBindAttribLocation(p, 1, "uv");
  glBindAttribLocation(p, 2, "color");
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; GL frees them once the program no longer
  // holds them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    GLsizei n = 0;
    glGetProgramInfoLog(p, sizeof buf, &n, buf);
    logLine("shader \"" + name_ + "\": link failed: " + std::string(buf, static_cast<std::size_t>(n)));
    glDeleteProgram(p);
    return false;
  }
  program_ = p;
  generation_ = gl::contextGeneration();
  transformLocations_.clear();
  for (const auto& t : transforms_) transformLocations_.push_back(glGetUniformLocation(p, t.c_str()));
  for (auto& c : colors_) c.location = glGetUniformLocation(p, c.name.c_str());
  // glUniform1i acts on the current program, so this one must be current before the sampler is set
  // to texture unit 0.
  glUseProgram(p);
  const GLint sampler = glGetUniformLocation(p, "sampler");
  if (sampler >= 0) glUniform1i(sampler, 0);
  return true;
}

bool Shader::use() {
  // Returning before the build keeps a missing context from being recorded as a failed compile.
  if (!gl::contextAlive()) return false;
  if (!program_ || generation_ != gl::contextGeneration()) {
    if (failed_) return false;
    if (!build()) {
      failed_ = true;
      return false;
    }
  }
  glUseProgram(program_);
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A location of -1 means the linked program has no such active uniform, so it is skipped.
  for (int loc : transformLocations_)
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, identity);
  for (const auto& c : colors_) {
    if (c.location < 0) continue;
    // A uniform linked to a null node gets all zeros.
    const Color v = c.node ? c.node->value() : Color{0, 0, 0, 0};
    glUniform4f(c.location, v.r, v.g, v.b, v.a);
  }
  return true;
}

}  // namespace eng
