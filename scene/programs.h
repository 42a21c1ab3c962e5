// The shader programs and the render passes of a scene window. Which
// program draws a draw type and in which pass it is drawn are columns of
// the draw-type table (render/drawtypes.h); this file describes the
// programs of the slots and how each pass visits its objects.
#ifndef BELUNE_SCENE_PROGRAMS_H
#define BELUNE_SCENE_PROGRAMS_H

#include "render/drawtypes.h"

// Uniforms of a program's own that each object step sets.
enum {
    ORV_OWN_TESS = 1,   // "tess_level"
    ORV_OWN_LINES = 2,  // "WIN_SCALE", "THICKNESS"
    ORV_OWN_POINTS = 4, // "Material.Kd" of the pass, "PointSize"
};

// One slot of the program table: its name and stage files (null for a
// stage it does not have). Slots 0, 1 and 12 have no program.
struct SceneProgram {
    const char* name;
    const char* vs;
    const char* tcs;
    const char* tes;
    const char* gs;
    const char* fs;
    int own; // ORV_OWN_* flags
};
extern const SceneProgram kScenePrograms[ORV_NBR_PROGRAMS];

// How a pass visits its objects.
enum ScenePassStep {
    ORV_STEP_NONE,     // nothing is drawn
    ORV_STEP_STANDARD, // common, render-mode and own uniforms per object, picking numbers
    ORV_STEP_EDGES,    // as standard; iso-lines take the common uniforms once
    ORV_STEP_PALETTE,  // palette bar: no picking number, no scaling
    ORV_STEP_CUTPLANE, // cut-plane outline, re-attached every frame, no picking number
    ORV_STEP_PATCH,    // patches: the reduced uniform set, sub-objects numbered by the buffer
};

// When a pass runs.
enum ScenePassCondition {
    ORV_WHEN_ALWAYS,
    ORV_WHEN_PALETTE_BAR, // (SolOn or IsoOn) and PalOn and a solution is attached
    ORV_WHEN_CUT_PLANE,   // the cut plane is shown
    ORV_WHEN_CUT_FACES,   // the cut plane is shown and the trackball moves the scene
    ORV_WHEN_VERTICES,    // the vertex objects are switched on
    ORV_WHEN_CORNERS,     // the corner objects are switched on
};

struct ScenePass {
    int step;      // ScenePassStep
    int condition; // ScenePassCondition
    bool clipped;  // the shown cut plane clips it
    float kd[3];   // colour of the point passes
};

// Indexed by OrvRenderPass.
extern const ScenePass kScenePasses[ORV_NBR_PASSES];

#endif
