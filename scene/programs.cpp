// Shader program table and render passes.
#include "scene/programs.h"

#define G(f) ":/glsl/" f
// Quadrilaterals, curved triangles and curved edges: one tessellation pair
// per degree around shared vertex, geometry and fragment stages.
#define QUA(name, tc, te) {name, G("quaqk.vs"), G(tc), G(te), G("quaqk.gs"), G("qua.fs"), ORV_OWN_TESS}
#define TRI(name, tc, te) {name, G("tripk.vs"), G(tc), G(te), G("tripk.gs"), G("tri.fs"), ORV_OWN_TESS}
#define EDG(name, tc, te) \
  {name, G("edgpk.vs"), G(tc), G(te), G("edgpk.gs"), G("edg.fs"), ORV_OWN_TESS | ORV_OWN_LINES}
#define NONE {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0}

const SceneProgram kScenePrograms[20] = {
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

#define RED {120 / 255.f, 40 / 255.f, 40 / 255.f}
#define NO_KD {0.0f, 0.0f, 0.0f}

const ScenePass kScenePasses[ORV_NBR_PASSES] = {
    {ORV_STEP_PALETTE, ORV_WHEN_PALETTE_BAR, NO_KD},   // 0: palette bar (32)
    {ORV_STEP_CUTPLANE, ORV_WHEN_CUT_PLANE, NO_KD},    // 1: cut-plane outline (30)
    {ORV_STEP_STANDARD, ORV_WHEN_CUT_FACES, NO_KD},    // 2: cut faces (38..45), never clipped
    {ORV_STEP_CLIP_ON, ORV_WHEN_CUT_PLANE, NO_KD},     // 3
    {ORV_STEP_STANDARD, ORV_WHEN_VERTICES, RED},       // 4: vertices (0)
    {ORV_STEP_STANDARD, ORV_WHEN_CORNERS, RED},        // 5: corners (1)
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 6: edges (2)
    {ORV_STEP_ISOLINES, ORV_WHEN_ALWAYS, NO_KD},       // 7: iso-lines (9)
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 8: curved edges (3, 4, 35)
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 9: triangles (6)
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 10: curved triangles (7, 8, 36)
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 11: quadrilaterals (11..13, 37)
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 12: user-cut faces (46..53)
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 13: boundary faces (54..61)
    {ORV_STEP_PATCH, ORV_WHEN_ALWAYS, NO_KD},          // 14: patches (33)
    {ORV_STEP_CLIP_OFF, ORV_WHEN_CUT_PLANE, NO_KD},    // 15
    {ORV_STEP_STANDARD, ORV_WHEN_ALWAYS, NO_KD},       // 16: scene centre (10), never clipped
};
