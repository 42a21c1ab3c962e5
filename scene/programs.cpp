// Shader program table and render passes.
#include "scene/programs.h"

// Joins the resource directory to a stage file by literal concatenation, so G("qua.fs") is
// ":/glsl/qua.fs"; the argument must be a string literal.
#define G(f) ":/glsl/" f
// Quadrilaterals, curved triangles and curved edges: one tessellation pair
// per degree around shared vertex, geometry and fragment stages.
#define QUA(name, tc, te)                                                                          \
    {                                                                                              \
        name, G("quaqk.vs"), G(tc), G(te), G("quaqk.gs"), G("qua.fs"), ORV_OWN_TESS                \
    }
// As with QUA, only the tessellation pair changes with the degree; the own flag makes each object
// step set "tess_level".
#define TRI(name, tc, te)                                                                          \
    {                                                                                              \
        name, G("tripk.vs"), G(tc), G(te), G("tripk.gs"), G("tri.fs"), ORV_OWN_TESS                \
    }
// Flags 1 | 2: edge objects get both "tess_level" and the line uniforms "WIN_SCALE" and
// "THICKNESS".
#define EDG(name, tc, te)                                                                          \
    {                                                                                              \
        name, G("edgpk.vs"), G(tc), G(te), G("edgpk.gs"), G("edg.fs"),                             \
            ORV_OWN_TESS | ORV_OWN_LINES                                                           \
    }
// An empty slot with every stage null and no own uniforms; initGLFunctions skips slot 12 when it
// hands out the function table.
#define NONE                                                                                       \
    {                                                                                              \
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0                                    \
    }

// Rows are positional: row k is program slot k, so inserting a row moves every later slot, and the
// three NONE rows sit at slots 0, 1 and 12. The point programs at slots 2 and 13 share their
// stages and differ only by name. CliPSha reuses the edge geometry stage but owns no line
// uniforms. The degree-1 QuaSha is tessellated like its curved siblings.
const SceneProgram kScenePrograms[ORV_NBR_PROGRAMS] = {
    NONE,
    NONE,
    {"CrnSha", G("pnt.vs"), nullptr, nullptr, nullptr, G("pnt.fs"), ORV_OWN_POINTS},
    {"EdgSha", G("tri.vs"), nullptr, nullptr, G("edg.gs"), G("edg.fs"), ORV_OWN_LINES},
    EDG("P2EdgSha", "edgp2.tcs", "edgp2.tes"),
    EDG("P3EdgSha", "edgp3.tcs", "edgp3.tes"),
    EDG("P4EdgSha", "edgp4.tcs", "edgp4.tes"),
    {"TriSha", G("tri.vs"), nullptr, nullptr, G("tri.gs"), G("tri.fs"), 0},
    QUA("QuaSha", "qua.tcs", "qua.tes"),
    QUA("Q2QuaSha", "quaq2.tcs", "quaq2.tes"),
    QUA("Q3QuaSha", "quaq3.tcs", "quaq3.tes"),
    QUA("Q4QuaSha", "quaq4.tcs", "quaq4.tes"),
    NONE,
    {"PntSha", G("pnt.vs"), nullptr, nullptr, nullptr, G("pnt.fs"), ORV_OWN_POINTS},
    TRI("P2TriSha", "trip2.tcs", "trip2.tes"),
    TRI("P3TriSha", "trip3.tcs", "trip3.tes"),
    TRI("P4TriSha", "trip4.tcs", "trip4.tes"),
    {"PatSha", G("patch.vs"), nullptr, nullptr, nullptr, G("patch.fs"), 0},
    {"CliPSha", G("tri.vs"), nullptr, nullptr, G("edg.gs"), G("clip.fs"), 0},
    {"PalSha", G("pal.vs"), nullptr, nullptr, G("pal.gs"), G("pal.fs"), 0},
};

// Pass colour of the vertex and corner passes: the bytes 120, 40, 40 scaled to 0..1, about 0.47,
// 0.16, 0.16.
#define RED                                                                                        \
    {                                                                                              \
        120 / 255.f, 40 / 255.f, 40 / 255.f                                                        \
    }
// Zero colour for the passes other than vertices and corners.
#define NO_KD                                                                                      \
    {                                                                                              \
        0.0f, 0.0f, 0.0f                                                                           \
    }

// Row k describes pass k of OrvRenderPass, so the rows follow its order, as named by the trailing
// comments. The cut plane clips every pass from VERTICES to PATCHES. The palette, cut-plane,
// cut-face and scene-centre passes are never clipped, so they stay whole while the plane cuts the
// rest.
const ScenePass kScenePasses[ORV_NBR_PASSES] = {
    {ORV_STEP_NONE, ORV_WHEN_ALWAYS, false, NO_KD},         // NONE
    {ORV_STEP_PALETTE, ORV_WHEN_PALETTE_BAR, false, NO_KD}, // PALETTE
    {ORV_STEP_CUTPLANE, ORV_WHEN_CUT_PLANE, false, NO_KD},  // CUTPLANE
    {ORV_STEP_STANDARD, ORV_WHEN_CUT_FACES, false, NO_KD},  // CUTFACES
    {ORV_STEP_STANDARD, ORV_WHEN_VERTICES, true, RED},      // VERTICES
    {ORV_STEP_STANDARD, ORV_WHEN_CORNERS, true, RED},       // CORNERS
    {ORV_STEP_EDGES, ORV_WHEN_ALWAYS, true, NO_KD},         // EDGES
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, true, NO_KD},      // CURVEDEDGES
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, true, NO_KD},      // TRIANGLES
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, true, NO_KD},      // CURVEDTRIANGLES
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, true, NO_KD},      // QUADS
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, true, NO_KD},      // USRCUTFACES
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, true, NO_KD},      // SURFACEFACES
    {ORV_STEP_PATCH, ORV_WHEN_ALWAYS, true, NO_KD},         // PATCHES
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, false, {0, 0, 0}}, // SCENECENTER
};
