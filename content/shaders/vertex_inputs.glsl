// The inputs of every vertex stage that draws a mesh, included at the top of
// its VERTEX section: the mesh's attributes (bound to locations 0 to 3; a
// stage uses those its mesh has) and the placement matrices. A vertex lands
// at _ViewProj * _ObjectToWorld * a_position, which the renderer's
// off-screen test relies on.
//
// _ObjectToWorld is the placement of the vertex's object: element a_object
// of _ObjectToWorlds. A mesh drawn alone is object 0 (a_object is not an
// array then and reads 0); meshes drawn together in one call (MeshBatch)
// carry their own index, up to the array's length.
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
in float a_object;
uniform mat4 _ObjectToWorlds[32];
uniform mat4 _ViewProj;
#define _ObjectToWorld _ObjectToWorlds[int(a_object)]
