// Paths of the test files written by tools/meshfiles/make_meshfiles.py and
// small helpers shared by the loader tests.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meshlib/meshlib.h"

namespace meshtest {

inline std::string file(const std::string& name) { return std::string(MESHFILES_DIR) + "/" + name; }

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// One row of hostile/MANIFEST: the file, the mesh it goes with (solutions
// only) and the expected status text ("-": any text).
struct HostileRow {
    std::string name, mesh, text;

    // The expected text for the file opened under path ("%s" stands for it).
    std::string textFor(const std::string& path) const
    {
        std::string t = text;
        size_t at = t.find("%s");
        if (at != std::string::npos)
            t.replace(at, 2, path);
        return t;
    }
};

inline std::vector<HostileRow> hostileRows()
{
    std::vector<HostileRow> rows;
    std::ifstream in(file("hostile/MANIFEST"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t'))
            cols.push_back(col);
        HostileRow r;
        r.name = cols[0];
        r.mesh = cols.size() == 3 ? cols[1] : "";
        r.text = cols.back();
        for (size_t p; (p = r.text.find("\\n")) != std::string::npos;)
            r.text.replace(p, 2, "\n");
        rows.push_back(r);
    }
    return rows;
}

// True when every kind of the record has its arrays (one record at least)
// and every count describes arrays that exist.
inline bool everyKindHasArrays(OrvObject* o)
{
    OrvStatus st;
    if (!o->verCrd || !o->verRef || !o->corVer || !o->corRef)
        return false;
    for (int typ = 3; typ <= 31; typ++) {
        if (typ == 5)
            continue;
        int n = 0, p = 0;
        if (!orv_GetIndicesArray(o, typ, &n, &p, st) || !orv_GetReferenceArray(o, typ, st))
            return false;
    }
    return true;
}

} // namespace meshtest
