// Names derived from a mesh or solution name (the parameter file, the
// view-state file, a batch frame's image). Only the file's own name, the
// part after the last "/", is cut and completed: a folder such as
// "run.mesh.d/" never cuts a name.
#ifndef BELUNE_APP_FILENAMES_H
#define BELUNE_APP_FILENAMES_H

#include <initializer_list>
#include <string>

// path with its own name cut at the first of markers found in it (whichever
// comes first) and suffix appended; the folder part stays as it is.
std::string derivedFileName(const std::string& path, std::initializer_list<const char*> markers,
                            const char* suffix);

#endif
