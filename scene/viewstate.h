// The view-state file: what the user arranged in a scene window (window
// size, trackball, cut plane, field of view, display switches, hidden
// objects), as alternating keyword and value lines. The scene window writes
// it with the key "w" and reads it back (OrvSceneWindow::writeViewState and
// readViewState); this header holds the reading of the words, which needs no
// window.
#ifndef BELUNE_SCENE_VIEWSTATE_H
#define BELUNE_SCENE_VIEWSTATE_H

#include <QQuaternion>
#include <QSize>
#include <QVector3D>
#include <QVector4D>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a view-state file sets; a value the file does not give (or gives
// wrongly) stays empty. Values are already brought into their ranges.
struct ViewStateValues {
    std::optional<QSize> windowSize;      // both sides at least 1
    std::optional<QVector3D> center;      // trackball pivot, scene-normalised
    std::optional<QQuaternion> rotation;  // unit quaternion
    std::optional<QVector3D> axis;        // trackball axis
    std::optional<QVector3D> translation; // trackball pan
    std::optional<QVector4D> cutPlane;    // (a, b, c, d), world coordinates
    std::optional<bool> showCutPlane;
    std::optional<double> fovy; // degrees, 1e-7..179
    std::optional<bool> solOn, isoOn, palOn, lineOn, tessOn;
    std::optional<int> tessLevel;            // 1..125
    std::optional<int> shaMod;               // 0..3
    std::optional<int> renMod;               // whole flag word
    std::optional<float> wireSiz;            // at least 0
    std::vector<std::pair<int, int>> hidden; // draw type and reference, in file order
};

// Reads the words of an open view-state file (not closed) into v. Keywords
// are compared in lower case, anything else is skipped; a value that cannot
// be read prints the reader's error line (standard output) and, depending on
// the keyword, skips that keyword or ends the reading. Reals must be finite
// in single precision. Values read before an error stay in v.
void orv_ReadViewStateWords(FILE* file, ViewStateValues& v);
// The same with the hidden-object names looked up by typeOfName (a draw
// type, or -1 for a word that names none) in place of orv_DrawTypeOfName.
void orv_ReadViewStateWords(FILE* file, ViewStateValues& v, int (*typeOfName)(const std::string&));

// Draw type of a hidden-object name as the file writes it (drawTypeName
// without its trailing blank, compared with case); -1 for any other word,
// "Unknown" included.
int orv_DrawTypeOfName(const std::string& name);

#endif
