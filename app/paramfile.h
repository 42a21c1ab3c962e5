// The parameter file of a mesh: user cut planes, palette and iso-lines,
// displayed field, scene box and colour map, read while the mesh loads.
#ifndef BELUNE_APP_PARAMFILE_H
#define BELUNE_APP_PARAMFILE_H

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "render/colormaps.h"

using double3 = std::array<double, 3>; // a point or a vector
using double6 = std::array<double, 6>; // xmin, xmax, ymin, ymax, zmin, zmax

// Settings of one load: the defaults first, then what the parameter file
// gives. Names follow the file's keywords.
struct LoadSettings {
    int Pal = 0;                       // 1: the five palette values are forced
    float usrPal[5] = {0, 0, 0, 0, 0}; // the forced palette values
    std::vector<double3> ctr;          // a point of each user cut plane
    std::vector<double3> nor;          // the normal of each user cut plane
    int nbrIso = 9;                    // sub-iso-lines per palette interval
    double IsoWid = 1.0;               // iso-line width
    colormap cm = ORV_CM_RAINBOW;      // colour map
    double6 bbox = {0, 0, 0, 0, 0, 0}; // scene box (the mesh's unless given)
    std::vector<float> UsrIsoVal;      // user iso values, at most 9

    int NbrUsrCut() const { return static_cast<int>(ctr.size()); }
    int NbrUsrIso() const { return static_cast<int>(UsrIsoVal.size()); }
};

// The most user iso values kept (the palette holds no more).
constexpr int kMaxUserIsoValues = 9;

// Name of the parameter file of a mesh: the mesh file's own name cut at its
// first ".mesh", with ".orvex" appended, in the mesh's folder.
std::string parameterFileName(const std::string& meshName);

// Reads the words of an open parameter file (not closed) into settings and
// displayField, printing the lines of the keywords and of their errors.
void readParameterWords(FILE* file, LoadSettings& settings, int& displayField);

// Finds the parameter file of meshName (its own, else "DEFAULT.orvex", else
// "Default.orvex" in the current directory), reads it into settings and
// displayField, and prints what it found. Only regular files are read: a
// folder, device or fifo under one of the names is refused with one line and
// the next name is tried. Settings the file does not give keep the values
// they come with.
void readParameterFile(const std::string& meshName, LoadSettings& settings, int& displayField);

#endif
