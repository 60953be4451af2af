/*
 * Draws meshes and supplies the helpers that renderables share for binding, culling and pixel
 * size. Mesh keeps its arrays on the CPU and defers GL work to Draw, which creates the buffers
 * once and uploads after a change. MeshRenderer runs Prepare to find the mesh, material and
 * placement and to cull, and then either draws the part itself or hands it over for batching. A
 * material has to be bound before Mesh::Draw, which does not choose a program.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/engine.h"
#include "platform/gpu/gpu.h"
#include "platform/render/renderer.h"
#include "platform/scene/node.h"

namespace sb::platform {

Mesh::~Mesh() {
  // Draw creates the vertex array and the buffers together, so one handle stands for all of them.
  // A mesh that was never drawn makes no GL call here.
  if (vao_) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(4, vbo_);
    glDeleteBuffers(1, &ibo_);
  }
}

void Mesh::Bounds(vec3* lo, vec3* hi) const {
  // The box is computed on request and cached; SetVertices alone makes it stale, since the other
  // arrays cannot change it.
  if (boundsDirty_) {
    boundsLo_ = vec3(0.0f);
    boundsHi_ = vec3(0.0f);
    if (!vertices_.empty()) {
      // Starting from a real vertex keeps the origin out of the box when the mesh lies away from
      // it.
      boundsLo_ = boundsHi_ = vertices_[0];
      for (const vec3& v : vertices_) {
        boundsLo_ = glm::min(boundsLo_, v);
        boundsHi_ = glm::max(boundsHi_, v);
      }
    }
    boundsDirty_ = false;
  }
  *lo = boundsLo_;
  *hi = boundsHi_;
}

void UploadVertexArray(GLuint buffer, GLuint location, int components, const void* data, size_t bytes, GLenum usage) {
  // The buffer must be bound first: glVertexAttribPointer records the current GL_ARRAY_BUFFER
  // binding in the bound vertex array object.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void Mesh::SetTriangles(const std::vector<int>& t) {
  // Indices are converted to unsigned without a range check, so the caller must keep them within
  // the vertices.
  triangles_.assign(t.begin(), t.end());
  dirty_ = true;
}

void Mesh::Draw() {
  if (vertices_.empty() || triangles_.empty()) return;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(4, vbo_);
    glGenBuffers(1, &ibo_);
  }
  // Bound before the uploads because it records the attribute layouts and the index buffer; a
  // later draw without changes needs only this bind.
  glBindVertexArray(vao_);
  if (dirty_) {
    auto upload = [](GLuint buf, GLuint loc, int comps, const void* data, size_t bytes) {
      UploadVertexArray(buf, loc, comps, data, bytes, GL_DYNAMIC_DRAW);
    };
    upload(vbo_[0], 0, 3, vertices_.data(), vertices_.size() * sizeof(vec3));
    if (normals_.size() == vertices_.size()) {
      upload(vbo_[1], 1, 3, normals_.data(), normals_.size() * sizeof(vec3));
    } else {
      // An earlier upload may have enabled this array. With it disabled, each vertex reads the
      // constant set next; uvs and colours below fall back the same way when their count differs
      // from the vertices'.
      glDisableVertexAttribArray(1);
      glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
    }
    if (uvs_.size() == vertices_.size()) {
      upload(vbo_[2], 2, 2, uvs_.data(), uvs_.size() * sizeof(vec2));
    } else {
      glDisableVertexAttribArray(2);
      glVertexAttrib2f(2, 0.0f, 0.0f);
    }
    if (colors_.size() == vertices_.size()) {
      upload(vbo_[3], 3, 4, colors_.data(), colors_.size() * sizeof(vec4));
    } else {
      glDisableVertexAttribArray(3);
      glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles_.size() * sizeof(uint32_t)),
                 triangles_.data(), GL_DYNAMIC_DRAW);
    dirty_ = false;
  }
  CountDrawCall();
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles_.size()), GL_UNSIGNED_INT, nullptr);
  // Unbinding keeps later index buffer binds elsewhere from altering this mesh's vertex array
  // object.
  glBindVertexArray(0);
}

bool BindObjectMaterial(const Material& mat, const mat4& objectToWorld, const mat4& viewProjection, vec3 cameraPosition,
                        const Texture* mainTexture) {
  // Bind comes first because glUniform calls write to the current program, and because the
  // object's own texture must replace the one the material sets.
  if (!mat.Bind(0)) return false;
  const Shader& sh = mat.pass(0);
  if (mainTexture != nullptr) BindObjectTexture(sh, "_MainTex", *mainTexture);
  // A stage of vertex_inputs.glsl reads its placement from _ObjectToWorlds
  // (element 0 for a mesh drawn alone); a stage of its own may declare the
  // matrix plainly.
  if (GLint l = sh.Location("_ObjectToWorld"); l >= 0) {
    glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(objectToWorld));
  } else if (GLint a = sh.Location("_ObjectToWorlds"); a >= 0) {
    glUniformMatrix4fv(a, 1, GL_FALSE, glm::value_ptr(objectToWorld));
  }
  if (GLint l = sh.Location("_ViewProj"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(viewProjection));
  if (GLint l = sh.Location("_CameraPos"); l >= 0) {
    glUniform4f(l, cameraPosition.x, cameraPosition.y, cameraPosition.z, 0.0f);
  }
  return true;
}

bool Renderable::BindMaterial(const Material& mat, const mat4& objectToWorld, RenderContext& ctx,
                              const Texture* mainTexture) const {
  return BindObjectMaterial(mat, objectToWorld, ctx.viewProjection, ctx.cameraPosition, mainTexture);
}

bool RenderContext::OutsideScreen(const mat4& objectToWorld, vec3 lo, vec3 hi) const {
  // A margin of 1 % of the screen past each edge, so that rounding in the
  // driver's transform can never put a pixel of a skipped object on screen.
  constexpr float kMargin = 1.02f;
  const mat4 m = viewProjection * objectToWorld;
  // Each flag survives only while all corners so far lie beyond that one edge. A box whose corners
  // are past different edges clears all four and is drawn, even if it misses the screen.
  bool left = true, right = true, below = true, above = true;
  for (int k = 0; k < 8; ++k) {
    // The bits of k pick the corner: k = 5 takes hi.x, lo.y and hi.z.
    const vec4 c = m * vec4((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1.0f);
    // At or behind the camera plane the comparisons with w would lose their meaning, so the box
    // counts as visible. The negated test also catches a NaN w.
    if (!(c.w > 1e-6f) || !std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    // Scaling the edge by w avoids a division: x > 1.02 w means the same as a projected x above
    // 1.02, so a corner at 1.01 is still inside.
    const float edge = kMargin * c.w;
    left = left && c.x < -edge;
    right = right && c.x > edge;
    below = below && c.y < -edge;
    above = above && c.y > edge;
  }
  return left || right || below || above;
}

void Renderable::DrawPart(RenderContext& ctx, const BatchPart& part) const {
  // The mesh must not be null here; Draw ensures it by checking Prepare first.
  if (BindMaterial(*part.material, part.objectToWorld, ctx, part.texture)) part.mesh->Draw();
}

Renderer* RenderContext::ResolveRenderer() const {
  if (renderer != nullptr) return renderer;
  // The result can still be null, so callers check it before asking for a default material.
  return Engine::HasCurrent() ? Engine::Current().renderer() : nullptr;
}

float RenderContext::WorldUnitsPerPixel(vec3 p) const {
  vec4 c = viewProjection * vec4(p, 1.0f);
  if (c.w <= 1e-6f) return 0.0f;
  // One finite step along world x and y, measured in pixels.
  float e = std::max(1e-3f, c.w * 1e-3f);
  vec2 ndc = vec2(c) / c.w;
  vec2 half(0.5f * static_cast<float>(screenWidth), 0.5f * static_cast<float>(screenHeight));
  float best = 0.0f;
  for (vec3 step : {vec3(e, 0, 0), vec3(0, e, 0)}) {
    vec4 d = viewProjection * vec4(p + step, 1.0f);
    if (d.w <= 1e-6f) continue;
    // Keeps the axis that moves further on screen, so an axis seen nearly end on does not inflate
    // the result. If a step of 0.001 moves 0.1 pixel, one pixel covers 0.01 units.
    best = std::max(best, glm::length((vec2(d) / d.w - ndc) * half));
  }
  return best > 0.0f ? e / best : 0.0f;
}

void BindObjectTexture(const Shader& shader, const std::string& uniform, const Texture& texture) {
  GLint loc = shader.Location(uniform);
  if (loc < 0) return;
  glActiveTexture(GL_TEXTURE0 + kObjectTextureUnit);
  glBindTexture(GL_TEXTURE_2D, texture.valid() ? texture.GlHandle() : 0);
  glUniform1i(loc, kObjectTextureUnit);
  // Back to unit 0, so that a later glBindTexture does not replace the object's texture.
  glActiveTexture(GL_TEXTURE0);
}

bool MeshRenderer::Prepare(RenderContext& ctx, BatchPart* part) {
  auto* filter = node().GetComponent<MeshFilter>();
  if (!filter || !filter->mesh) return false;
  std::shared_ptr<Material> mat = material;
  Renderer* shared = ctx.ResolveRenderer();
  if (!mat && shared) mat = shared->DefaultMaterial(BuiltinShader::MeshUnlit);
  if (!mat) return false;
  // The part borrows plain pointers and does not keep the material or mesh alive.
  part->material = mat.get();
  part->objectToWorld = node().WorldMatrix();
  vec3 lo, hi;
  filter->mesh->Bounds(&lo, &hi);
  if (ctx.OutsideScreen(part->objectToWorld, lo, hi)) return false;
  // Set last, after every check has passed: a null mesh is how Batch reports that nothing is
  // drawn.
  part->mesh = filter->mesh.get();
  return true;
}

bool MeshRenderer::Batch(RenderContext& ctx, BatchPart* part) {
  // The result is ignored because the part already tells: on failure its mesh stays as it came in,
  // so the caller must pass a part whose mesh is null.
  Prepare(ctx, part);
  return true;
}

void MeshRenderer::Draw(RenderContext& ctx) {
  BatchPart part;
  if (Prepare(ctx, &part)) DrawPart(ctx, part);
}

}  // namespace sb::platform
