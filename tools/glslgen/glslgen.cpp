// belune-glslgen [REPO_ROOT]
// Writes the generated regions of the stage files under glsl/: the tables
// of the Bernstein evaluation, from the library's own node orderings
// (NodeToLattice, LatticeToNode), so that the shaders read control values
// in exactly the order the conversion writes them; and the copies of code
// that several stage files share (every stage file compiles on its own,
// so shared code stands in each of them, from one source).
//
//   // BEGIN SHARED <name>          code written by hand, copied elsewhere
//   ...
//   // END SHARED
//
//   // BEGIN GENERATED <kind> [degree]   replaced by this tool
//   ...
//   // END GENERATED
//
// Everything outside the generated regions stays as written. Kinds:
//   copy NAME             the SHARED region NAME of another stage file
//   triangle-field        TRI_FIRST, TRI_LATTICE: node and multinomial of
//                         every lattice point of degrees 1 to 10, in
//                         lattice order (fragment stage)
//   quadrilateral-field   QUA_FIRST, QUA_LATTICE: the same with products of
//                         binomials (fragment stage)
//   triangle-patch D      bezierPatch: point and partial derivatives of a
//                         Bezier triangle of degree D (evaluation stage)
//   quadrilateral-patch D the same for a tensor-product quadrilateral
//   quadrilateral-lattice D  NODE: the node of each lattice point of a
//                         quadrilateral of degree D (control stage)
//
// The fragment stages read a field of any degree through one loop over the
// lattice points of that degree, so a pixel costs what its degree needs
// (processors that run every branch of a shader, such as llvmpipe, would
// otherwise pay for all degrees); the evaluation stages, of one degree
// each, get the sums written out. The output depends on nothing but the
// ordering tables and the stage files' own SHARED regions: running it again
// must leave the tree unchanged (tools/ci.d/40-glsl.sh checks that).
// Exit status: 0 on success, 1 when a file cannot be read or written or a
// region is malformed (one line on standard error).
#include "bezier/bezier.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kBegin = "// BEGIN GENERATED ";
const char* const kEnd = "// END GENERATED";
const char* const kSharedBegin = "// BEGIN SHARED ";
const char* const kSharedEnd = "// END SHARED";

struct Shared {
    std::string file; // where the region is written by hand
    std::string text; // its lines, each with its line end
};

double factorial(int n)
{
    double f = 1.0;
    for (int k = 2; k <= n; ++k)
        f *= k;
    return f;
}

double binomial(int d, int i) { return factorial(d) / (factorial(i) * factorial(d - i)); }

// A constant as GLSL writes it: "3.0", "-12.0".
std::string literal(double x)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.1f", x);
    return buf;
}

// Product of the factors that are not 1; "1.0" when none is left.
std::string product(const std::vector<std::string>& factors)
{
    std::string out;
    for (const std::string& f : factors) {
        if (f.empty() || f == "1.0")
            continue;
        if (!out.empty())
            out += " * ";
        out += f;
    }
    return out.empty() ? "1.0" : out;
}

// name[p] for p >= 1, "" (a factor of 1) for p = 0.
std::string power(const char* name, int p)
{
    return p == 0 ? std::string() : std::string(name) + "[" + std::to_string(p) + "]";
}

// Declares name[0..d] = 1, x, x^2, ... as one running product each.
void powers(std::ostringstream& o, const char* name, const char* x, int d)
{
    o << "  float " << name << "[" << d + 1 << "];\n";
    o << "  " << name << "[0] = 1.0;\n";
    for (int p = 1; p <= d; ++p)
        o << "  " << name << "[" << p << "] = " << name << "[" << p - 1 << "] * " << x << ";\n";
}

// Joins terms into one sum spread over lines.
std::string sum(const std::vector<std::string>& terms, const char* indent)
{
    if (terms.empty())
        return "0.0";
    std::string out;
    for (size_t k = 0; k < terms.size(); ++k) {
        const bool minus = k > 0 && terms[k][0] == '-';
        if (k)
            out += std::string("\n") + indent + (minus ? "- " : "+ ");
        out += minus ? terms[k].substr(1) : terms[k];
    }
    return out;
}

struct TriNode {
    int node, i, j, k;
};

// Nodes of a triangle of degree d with their lattice coefficients, in node
// order, from the library's table.
std::vector<TriNode> triangleNodes(int d)
{
    std::vector<TriNode> out;
    const int* lat = NodeToLattice(OrvShapeTriangle, d);
    const int n = orv_NodesPerElement(OrvShapeTriangle, d);
    for (int k = 0; k < n; ++k)
        out.push_back({k, lat[3 * k], lat[3 * k + 1], lat[3 * k + 2]});
    return out;
}

// Node of the quadrilateral lattice point (x, y), from the library's table.
int quadNode(int x, int y, int d)
{
    return LatticeToNode(OrvShapeQuadrilateral, d)[posQua(x, y, d)];
}

// ---- fragment stages: field values ----

// Writes `const <type> name[n] = <type>[n](...);`, sixteen values a line.
void table(std::ostringstream& o, const char* type, const char* name,
           const std::vector<std::string>& values)
{
    const size_t n = values.size();
    o << "const " << type << " " << name << "[" << n << "] = " << type << "[" << n << "](";
    for (size_t k = 0; k < n; ++k) {
        if (k % 16 == 0)
            o << "\n    ";
        o << values[k] << (k + 1 < n ? (k % 16 == 15 ? "," : ", ") : "");
    }
    o << ");\n";
}

// Tables of the field stages for degrees 1 to 10, the lattice points of
// each degree in lattice order one after the other: <P>_FIRST[d] is where
// degree d starts; each entry of <P>_LATTICE packs the point's node (its
// texel within the element, bits 0 to 6) and its integer weight (bits 7
// and up): the multinomial d! / (i! j! k!) of a triangle, the product of
// binomials C(d, i) C(d, j) of a quadrilateral. The lattice order is the
// library's: triangles by i ascending, then j descending; quadrilaterals by
// i, then j. One packed entry is one table read per control value.
void fieldTables(std::ostringstream& o, int shape, const char* prefix)
{
    std::vector<std::string> first(1, "0"), entry;
    for (int d = ORV_MIN_DEGREE; d <= ORV_MAX_DEGREE; ++d) {
        first.push_back(std::to_string(entry.size()));
        const int* inverse = LatticeToNode(shape, d);
        auto add = [&](int node, double weight) {
            entry.push_back(std::to_string(node + 128 * static_cast<long>(weight)));
        };
        for (int i = 0; i <= d; ++i) {
            if (shape == OrvShapeTriangle) {
                for (int j = d - i; j >= 0; --j) {
                    const int k = d - i - j;
                    add(inverse[posTri(i, j, k, d)],
                        factorial(d) / (factorial(i) * factorial(j) * factorial(k)));
                }
            } else {
                for (int j = 0; j <= d; ++j)
                    add(inverse[posQua(i, j, d)], binomial(d, i) * binomial(d, j));
            }
        }
    }
    const std::string p = prefix;
    o << "\n";
    table(o, "int", (p + "_FIRST").c_str(), first);
    table(o, "int", (p + "_LATTICE").c_str(), entry);
}

// Declares b<x>[0..d] = C(d, i) x^i (1 - x)^(d - i) from the powers p<x>
// of x and r<x> of 1 - x.
void bernstein(std::ostringstream& o, const std::string& x, int d)
{
    powers(o, ("p" + x).c_str(), x.c_str(), d);
    powers(o, ("r" + x).c_str(), ("(1.0 - " + x + ")").c_str(), d);
    o << "  float b" << x << "[" << d + 1 << "];\n";
    for (int i = 0; i <= d; ++i)
        o << "  b" << x << "[" << i << "] = "
          << product({literal(binomial(d, i)), power(("p" + x).c_str(), i),
                      power(("r" + x).c_str(), d - i)})
          << ";\n";
}

// ---- evaluation stages: geometry ----

struct Term {
    double coef;
    int i, j, k; // powers of u, v, w
};

std::string monomialTerm(const Term& t)
{
    return product({literal(t.coef), power("pu", t.i), power("pv", t.j), power("pw", t.k)});
}

// Sum of the terms as one factor (parenthesised when it has several).
std::string weight(const std::vector<Term>& terms)
{
    std::string out;
    for (const Term& t : terms) {
        if (t.coef == 0.0)
            continue;
        std::string m = monomialTerm({std::abs(t.coef), t.i, t.j, t.k});
        if (out.empty())
            out = t.coef < 0 ? "-" + m : m;
        else
            out += (t.coef < 0 ? " - " : " + ") + m;
    }
    if (out.empty())
        return "";
    const bool single =
        out.find(" + ") == std::string::npos && out.find(" - ") == std::string::npos;
    return single ? out : "(" + out + ")";
}

void trianglePatch(std::ostringstream& o, int d)
{
    const int n = orv_NodesPerElement(OrvShapeTriangle, d);
    o << "\n// Point and exact partial derivatives (w = 1 - u - v) of the Bezier\n"
      << "// triangle of degree " << d << " whose " << n
      << " control points are the patch vertices\n// in node order.\n"
      << "void bezierPatch(float u, float v, float w, out vec3 pos, out vec3 du, out vec3 dv) {\n";
    powers(o, "pu", "u", d);
    powers(o, "pv", "v", d);
    powers(o, "pw", "w", d);
    std::vector<std::string> p, pu, pv;
    for (const TriNode& t : triangleNodes(d)) {
        const double m = factorial(d) / (factorial(t.i) * factorial(t.j) * factorial(t.k));
        const std::string cp = "P(" + std::to_string(t.node) + ")";
        p.push_back(product({monomialTerm({m, t.i, t.j, t.k}), cp}));
        const std::string wu =
            weight({{m * t.i, t.i - 1, t.j, t.k}, {-m * t.k, t.i, t.j, t.k - 1}});
        const std::string wv =
            weight({{m * t.j, t.i, t.j - 1, t.k}, {-m * t.k, t.i, t.j, t.k - 1}});
        if (!wu.empty())
            pu.push_back(wu + " * " + cp);
        if (!wv.empty())
            pv.push_back(wv + " * " + cp);
    }
    o << "  pos = " << sum(p, "      ") << ";\n";
    o << "  du = " << sum(pu, "     ") << ";\n";
    o << "  dv = " << sum(pv, "     ") << ";\n}\n";
}

// Declares b<x>[0..d] and their derivatives db<x>[0..d].
void bernsteinWithDerivative(std::ostringstream& o, const std::string& x, int d)
{
    bernstein(o, x, d);
    o << "  float db" << x << "[" << d + 1 << "];\n";
    const std::string px = "p" + x, rx = "r" + x;
    for (int i = 0; i <= d; ++i) {
        // d/dx C(d,i) x^i (1-x)^(d-i) = C(d,i) (i x^(i-1) (1-x)^(d-i) - (d-i) x^i (1-x)^(d-i-1))
        const double c = binomial(d, i);
        std::string out;
        if (i > 0)
            out = product({literal(c * i), power(px.c_str(), i - 1), power(rx.c_str(), d - i)});
        if (d - i > 0) {
            const std::string m =
                product({literal(c * (d - i)), power(px.c_str(), i), power(rx.c_str(), d - i - 1)});
            out = out.empty() ? "-" + m : out + " - " + m;
        }
        o << "  db" << x << "[" << i << "] = " << out << ";\n";
    }
}

void quadPatch(std::ostringstream& o, int d)
{
    const int n = orv_NodesPerElement(OrvShapeQuadrilateral, d);
    o << "\n// Point and exact partial derivatives of the tensor-product Bezier\n"
      << "// quadrilateral of degree " << d << " whose " << n
      << " control points are the patch\n// vertices in node order.\n"
      << "void bezierPatch(float u, float v, out vec3 pos, out vec3 du, out vec3 dv) {\n";
    bernsteinWithDerivative(o, "u", d);
    bernsteinWithDerivative(o, "v", d);
    // Rows of constant j: q[j] = sum over i of bu[i] P(i, j), and its u-derivative.
    std::vector<std::string> p, pu, pv;
    for (int j = 0; j <= d; ++j) {
        std::vector<std::string> row, drow;
        for (int i = 0; i <= d; ++i) {
            const std::string cp = "P(" + std::to_string(quadNode(i, j, d)) + ")";
            row.push_back("bu[" + std::to_string(i) + "] * " + cp);
            drow.push_back("dbu[" + std::to_string(i) + "] * " + cp);
        }
        o << "  vec3 q" << j << " = " << sum(row, "          ") << ";\n";
        o << "  vec3 dq" << j << " = " << sum(drow, "           ") << ";\n";
        p.push_back("bv[" + std::to_string(j) + "] * q" + std::to_string(j));
        pu.push_back("bv[" + std::to_string(j) + "] * dq" + std::to_string(j));
        pv.push_back("dbv[" + std::to_string(j) + "] * q" + std::to_string(j));
    }
    o << "  pos = " << sum(p, "      ") << ";\n";
    o << "  du = " << sum(pu, "     ") << ";\n";
    o << "  dv = " << sum(pv, "     ") << ";\n}\n";
}

// ---- control stages: lattice of the control points ----

void quadLattice(std::ostringstream& o, int d)
{
    const int n = orv_NodesPerElement(OrvShapeQuadrilateral, d);
    o << "\n// NODE[i * " << d + 1 << " + j]: the patch vertex (node) of lattice point (i, j).\n"
      << "const int NODE[" << n << "] = int[" << n << "](";
    for (int i = 0; i <= d; ++i)
        for (int j = 0; j <= d; ++j) {
            o << quadNode(i, j, d);
            if (i < d || j < d)
                o << (j == d ? ",\n    " : ", ");
        }
    o << ");\n";
}

// ---- regions ----

bool generate(const std::string& header, const std::map<std::string, Shared>& shared,
              std::string& out, std::string& err)
{
    std::istringstream in(header);
    std::string kind, name;
    int degree = 0;
    in >> kind;
    std::ostringstream o;
    if (kind == "copy" && (in >> name)) {
        const auto it = shared.find(name);
        if (it == shared.end()) {
            err = "no shared region '" + name + "'";
            return false;
        }
        o << "// Copied by belune-glslgen (tools/glslgen) from the region " << name << " of\n"
          << "// " << it->second.file << "; edit it there.\n"
          << it->second.text;
        out = o.str();
        return true;
    }
    const bool hasDegree = static_cast<bool>(in >> degree);
    o << "// Written by belune-glslgen (tools/glslgen) from the node orderings of\n"
      << "// the library; edit the generator, not this region.\n";
    if (kind == "triangle-field" && !hasDegree)
        fieldTables(o, OrvShapeTriangle, "TRI");
    else if (kind == "quadrilateral-field" && !hasDegree)
        fieldTables(o, OrvShapeQuadrilateral, "QUA");
    else if (kind == "triangle-patch" && hasDegree && degree >= 2 && degree <= 4)
        trianglePatch(o, degree);
    else if (kind == "quadrilateral-patch" && hasDegree && degree >= 1 && degree <= 4)
        quadPatch(o, degree);
    else if (kind == "quadrilateral-lattice" && hasDegree && degree >= 1 && degree <= 4)
        quadLattice(o, degree);
    else {
        err = "unknown generated region '" + header + "'";
        return false;
    }
    out = o.str();
    return true;
}

bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& err)
{
    std::ifstream f(path);
    if (!f) {
        err = "cannot read " + path;
        return false;
    }
    for (std::string line; std::getline(f, line);)
        lines.push_back(line);
    return true;
}

bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, strlen(prefix), prefix) == 0;
}

// Index of the first line from `from` on that equals `end`, or lines.size().
size_t findEnd(const std::vector<std::string>& lines, size_t from, const char* end)
{
    while (from < lines.size() && lines[from] != end)
        ++from;
    return from;
}

// Collects the SHARED regions of one file (name is the file's own name).
bool collectShared(const std::string& path, const std::string& name,
                   std::map<std::string, Shared>& shared, std::string& err)
{
    std::vector<std::string> lines;
    if (!readLines(path, lines, err))
        return false;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!startsWith(lines[k], kSharedBegin))
            continue;
        const std::string region = lines[k].substr(strlen(kSharedBegin));
        const size_t end = findEnd(lines, k + 1, kSharedEnd);
        if (end == lines.size() || shared.count(region)) {
            err = path + ":" + std::to_string(k + 1) + ": shared region '" + region +
                  (end == lines.size() ? "' without its end line" : "' written twice");
            return false;
        }
        Shared& s = shared[region];
        s.file = "glsl/" + name;
        for (size_t i = k + 1; i < end; ++i)
            s.text += lines[i] + "\n";
        k = end;
    }
    return true;
}

// Rewrites the generated regions of one file; false with err on failure.
bool processFile(const std::string& path, const std::map<std::string, Shared>& shared, int& regions,
                 std::string& err)
{
    std::vector<std::string> lines;
    if (!readLines(path, lines, err))
        return false;
    std::string text;
    for (size_t k = 0; k < lines.size(); ++k) {
        text += lines[k] + "\n";
        if (!startsWith(lines[k], kBegin))
            continue;
        const size_t end = findEnd(lines, k + 1, kEnd);
        if (end == lines.size()) {
            err = path + ":" + std::to_string(k + 1) + ": generated region without its end line";
            return false;
        }
        std::string body;
        if (!generate(lines[k].substr(strlen(kBegin)), shared, body, err)) {
            err = path + ":" + std::to_string(k + 1) + ": " + err;
            return false;
        }
        text += body;
        k = end - 1; // the end line is copied by the next turn
        ++regions;
    }
    std::ofstream w(path, std::ios::trunc);
    if (!w || !(w << text)) {
        err = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        fprintf(stderr, "usage: belune-glslgen [REPO_ROOT]\n");
        return 1;
    }
    const std::string dir = std::string(argc == 2 ? argv[1] : ".") + "/glsl";
    DIR* d = opendir(dir.c_str());
    if (!d) {
        fprintf(stderr, "belune-glslgen: cannot open %s\n", dir.c_str());
        return 1;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const size_t dot = name.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
        if (ext == ".vs" || ext == ".tcs" || ext == ".tes" || ext == ".gs" || ext == ".fs")
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::map<std::string, Shared> shared;
    int regions = 0;
    std::string err;
    for (const std::string& name : names)
        if (!collectShared(dir + "/" + name, name, shared, err)) {
            fprintf(stderr, "belune-glslgen: %s\n", err.c_str());
            return 1;
        }
    for (const std::string& name : names)
        if (!processFile(dir + "/" + name, shared, regions, err)) {
            fprintf(stderr, "belune-glslgen: %s\n", err.c_str());
            return 1;
        }
    printf("belune-glslgen: %d generated regions in %s\n", regions, dir.c_str());
    return 0;
}
