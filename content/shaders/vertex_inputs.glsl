// The inputs of every vertex stage that draws a mesh, included at the top of
// its VERTEX section: the mesh's attributes (bound to locations 0 to 3; a
// stage uses those its mesh has) and the placement matrices. A vertex lands
// at _ViewProj * _ObjectToWorld * a_position, which the renderer's
// off-screen test relies on.
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProj;
