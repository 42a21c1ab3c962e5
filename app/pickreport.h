// What a mesh viewer says about a pick: the picked vertex with its
// coordinates, or the picked element with its nodes and reference (for a
// face of a volume element, the face and its parent element), and the world
// point that the key "V" centres the view on.
#ifndef BELUNE_APP_PICKREPORT_H
#define BELUNE_APP_PICKREPORT_H

#include <ostream>

#include "meshlib/meshlib.h"

class OrvDrawObject;
class OrvSceneWindow;

// The element remembered from the last report and from the last centring.
struct PickMemory {
    int lastPickedElement = 0;   // element (or vertex) number from 1; 0 for none
    int lastPickedType = -1;     // its draw type; -1 for none
    int lastCenteredElement = 0; // the last pick the view was centred on
    int lastCenteredType = -1;
};

// Prints the report of picked, an object of a viewer of mesh, on out (one
// flush per line) and remembers the element it names. Nothing is
// remembered when the report names no element: a pick of the scene-centre
// marker (one line), or an index or parent outside the mesh's arrays (one
// error line). A null object or mesh prints nothing.
void orv_ReportPicking(OrvObject* mesh, OrvDrawObject* picked, PickMemory& memory,
                       std::ostream& out);

// The world point under the last pick, for centring the view: on the picked
// edge, on the plane of the picked face's (or its parent element's) first
// three vertices, or the picked vertex itself (of a vertex or a corner).
// False when there is nothing to centre on: no object or mesh, no element
// remembered, the remembered one already centred on, or an element or node
// outside the mesh's arrays.
bool orv_PickedPoint(OrvObject* mesh, const OrvSceneWindow& window, OrvDrawObject* picked,
                     const PickMemory& memory, double point[3]);

#endif
