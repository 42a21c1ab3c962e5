// Grids of a thousand elements or more with shared nodes, in one frame
// filling the framebuffer, in the random order mesh generators write them:
// every element's centre pixel shows its own field colour, picking number
// and highlight, and neighbours of other kinds or degrees leave no gap
// between them while a field is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "gl_harness.h"
#include "render/colormaps.h"
#include "render/glslprogram.h"
#include "render/drawtypes.h"
#include "render/palette.h"
#include "stage_fixture.h"
#include "stage_programs.h"

namespace {

const int kSize = 512; // frame width and height
const double kPi = 3.14159265358979323846;

enum Shape { Point, Line, Tri, Quad };

// Position of lattice point (gx, gy) of a grid of `cells` cells of
// `d` lattice steps each, in normalised device coordinates.
using Map = std::function<std::array<double, 3>(double gx, double gy, double steps)>;

// The frame's square [-1, 1]^2, affine in the lattice, with a depth that
// varies from node to node: the faces are warped (so quadrilaterals are
// subdivided) and curved edges leave their chords in depth (so they are
// subdivided too), while the parameters stay affine in the picture.
std::array<double, 3> affineWithRelief(double gx, double gy, double steps)
{
    return {-1 + 2 * gx / steps, -1 + 2 * gy / steps,
            0.006 * std::sin(1.3 * gx + 0.7 * gy) * std::cos(0.9 * gy)};
}

// Elements on a grid; every node is a lattice point, shared by the
// elements that meet there.
struct Grid {
    std::vector<float> xyz;
    std::vector<unsigned> idx;                 // the elements' nodes, one after the other
    std::vector<int> nodes;                    // nodes of each element
    std::vector<std::array<double, 2>> centre; // a point inside each element, in the frame
    int count() const { return static_cast<int>(centre.size()); }
};

// One element of the grid before shuffling: its lattice nodes and centre.
struct Cell {
    std::vector<std::array<int, 2>> lattice;
    std::array<double, 2> centre;
};

// Lattice nodes of a triangle of degree d whose first, second and third
// vertices are the lattice points a, b, c, in the element node order.
std::vector<std::array<int, 2>> triangleNodes(std::array<int, 2> a, std::array<int, 2> b,
                                              std::array<int, 2> c, int d)
{
    std::vector<std::array<int, 2>> out;
    const int n = orv_NodesPerElement(OrvShapeTriangle, d);
    const int* lat = NodeToLattice(OrvShapeTriangle, d);
    for (int k = 0; k < n; k++) {
        const int* l = lat + 3 * k; // weights of the first, second and third vertex
        out.push_back({(l[0] * a[0] + l[1] * b[0] + l[2] * c[0]) / d,
                       (l[0] * a[1] + l[1] * b[1] + l[2] * c[1]) / d});
    }
    return out;
}

// cells x cells cells of `steps` lattice steps each, elements of degree d.
// Triangles split each cell in two along alternate diagonals; quadAt picks,
// per cell, a quadrilateral or two triangles. Points sit at the cells'
// centres (steps 2), edges run along their middles (steps 2 d).
std::vector<Cell> cellsOf(Shape shape, int cells, int steps, int d,
                          const std::function<bool(int, int)>& quadAt = nullptr)
{
    std::vector<Cell> out;
    for (int cy = 0; cy < cells; cy++)
        for (int cx = 0; cx < cells; cx++) {
            const int x0 = cx * steps, y0 = cy * steps, x1 = x0 + steps, y1 = y0 + steps;
            const int h = steps / 2;
            const std::array<double, 2> mid = {x0 + 0.5 * steps, y0 + 0.5 * steps};
            const bool quad = quadAt ? quadAt(cx, cy) : shape == Quad;
            if (shape == Point) {
                out.push_back({{{x0 + h, y0 + h}}, mid});
            } else if (shape == Line) {
                Cell c;
                c.lattice.push_back({x0, y0 + h});
                c.lattice.push_back({x1, y0 + h});
                for (int k = 1; k < d; k++)
                    c.lattice.push_back({x0 + k * steps / d, y0 + h});
                c.centre = mid;
                out.push_back(c);
            } else if (quad) {
                Cell c;
                const int n = orv_NodesPerElement(OrvShapeQuadrilateral, d);
                const int* lat = NodeToLattice(OrvShapeQuadrilateral, d);
                for (int k = 0; k < n; k++)
                    c.lattice.push_back({x0 + lat[2 * k], y0 + lat[2 * k + 1]});
                c.centre = mid;
                out.push_back(c);
            } else {
                // Counter-clockwise halves, the diagonal alternating.
                const bool flip = (cx + cy) % 2 != 0;
                const std::array<int, 2> p00 = {x0, y0}, p10 = {x1, y0}, p11 = {x1, y1},
                                         p01 = {x0, y1};
                const double t = steps / 3.0;
                if (!flip) {
                    out.push_back({triangleNodes(p00, p10, p01, d), {x0 + t, y0 + t}});
                    out.push_back({triangleNodes(p11, p01, p10, d), {x1 - t, y1 - t}});
                } else {
                    out.push_back({triangleNodes(p10, p11, p00, d), {x1 - t, y0 + t}});
                    out.push_back({triangleNodes(p01, p00, p11, d), {x0 + t, y1 - t}});
                }
            }
        }
    return out;
}

// The grid's arrays: elements shuffled, lattice points numbered in order
// of first use by the shuffled elements (as a generator numbers them).
Grid gridOf(std::vector<Cell> cells, int steps, const Map& map, unsigned seed)
{
    std::mt19937 random(seed);
    std::shuffle(cells.begin(), cells.end(), random);
    Grid g;
    std::vector<int> number(static_cast<size_t>(steps + 1) * (steps + 1), -1);
    for (const Cell& c : cells) {
        for (const auto& l : c.lattice) {
            int& v = number[static_cast<size_t>(l[1]) * (steps + 1) + l[0]];
            if (v < 0) {
                v = static_cast<int>(g.xyz.size() / 3);
                const auto p = map(l[0], l[1], steps);
                g.xyz.insert(g.xyz.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]),
                                           static_cast<float>(p[2])});
            }
            g.idx.push_back(static_cast<unsigned>(v));
        }
        g.nodes.push_back(static_cast<int>(c.lattice.size()));
        const auto p = map(c.centre[0], c.centre[1], steps);
        g.centre.push_back({p[0], p[1]});
    }
    return g;
}

// Pixel holding a point of the frame.
void pixelOf(const std::array<double, 2>& p, int& x, int& y)
{
    x = std::clamp(static_cast<int>((p[0] + 1) / 2 * kSize), 0, kSize - 1);
    y = std::clamp(static_cast<int>((p[1] + 1) / 2 * kSize), 0, kSize - 1);
}

// The field: s = (x + 2 y + 3) / 6, in [0, 1] over the frame; drawn with
// the palette 0, 1/4, 1/2, 3/4, 1 and the grey map (white to black) it
// shows 255 (1 - s).
double fieldAt(double x, double y) { return (x + 2 * y + 3) / 6; }

// Degree-1 control values of the elements of the given node count: the
// field at their first `vertices` nodes.
std::vector<float> vertexValues(const Grid& g, int nodes, int vertices)
{
    std::vector<float> out;
    size_t at = 0;
    for (int n : g.nodes) {
        if (n == nodes)
            for (int k = 0; k < vertices; k++) {
                const unsigned v = g.idx[at + k];
                out.push_back(static_cast<float>(fieldAt(g.xyz[3 * v], g.xyz[3 * v + 1])));
            }
        at += n;
    }
    return out;
}

// The nodes of the elements of the given node count.
std::vector<unsigned> elementsOf(const Grid& g, int nodes)
{
    std::vector<unsigned> out;
    size_t at = 0;
    for (int n : g.nodes) {
        if (n == nodes)
            out.insert(out.end(), g.idx.begin() + at, g.idx.begin() + at + n);
        at += n;
    }
    return out;
}

class GridTest : public StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        framed = true;
    }
    // Reads the frame back once; px then looks pixels up in it.
    void readFrame() { frame = harness->readPixels(); }
    std::array<int, 4> px(int x, int y) const
    {
        const uint8_t* c = &frame[4 * (static_cast<size_t>(y) * kSize + x)];
        return {c[0], c[1], c[2], c[3]};
    }
    std::vector<uint8_t> frame;
    const float background[4] = {1, 0, 1, 1}; // magenta: no element
};

struct Kind {
    const char* what;
    const char* program;
    int type;
    Shape shape;
    int degree;
    int cells; // per side
    int steps; // lattice steps per cell
};

// Every kind of element, a thousand or more of each. The straight kinds
// (points, P1 edges and triangles) do without tessellation.
const Kind kKinds[] = {
    {"points", "PntSha", ORV_DRAW_VERTEX, Point, 1, 32, 2},
    {"P1 edges", "EdgSha", ORV_DRAW_EDGE, Line, 1, 32, 2},
    {"P2 edges", "P2EdgSha", ORV_DRAW_EDGEP2, Line, 2, 32, 4},
    {"P4 edges", "P4EdgSha", ORV_DRAW_EDGEP4, Line, 4, 32, 8},
    {"P1 triangles", "TriSha", ORV_DRAW_TRIANGLE, Tri, 1, 23, 1},
    {"P2 triangles", "P2TriSha", ORV_DRAW_TRIANGLEP2, Tri, 2, 23, 2},
    {"P3 triangles", "P3TriSha", ORV_DRAW_TRIANGLEP3, Tri, 3, 23, 3},
    {"P4 triangles", "P4TriSha", ORV_DRAW_TRIANGLEP4, Tri, 4, 23, 4},
    {"Q1 quadrilaterals", "QuaSha", ORV_DRAW_QUAD, Quad, 1, 32, 1},
    {"Q2 quadrilaterals", "Q2QuaSha", ORV_DRAW_QUADQ2, Quad, 2, 32, 2},
    {"Q4 quadrilaterals", "Q4QuaSha", ORV_DRAW_QUADQ4, Quad, 4, 32, 4},
};

// One kind per case, each a test of its own: the kinds take their time
// side by side, and each stays well within its limit on a loaded machine.
class GridKind : public GridTest, public testing::WithParamInterface<Kind> {
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.what; }

TEST_P(GridKind, EveryElementShowsItsOwnFieldPickingNumberAndHighlight)
{
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    OrvDrawPalette palette(pal, ORV_CM_GRAYSCALE, 9, true);
    const Kind& k = GetParam();
    const Grid g = gridOf(cellsOf(k.shape, k.cells, k.steps, k.degree), k.cells * k.steps,
                          affineWithRelief, 7);
    ASSERT_GE(g.count(), 1000);
    // (a point's element is its vertex: the buffer ignores the indices)
    TestElement e = element(k.type, g.xyz, g.count(), g.idx);
    const bool face = k.shape == Tri || k.shape == Quad;
    if (face)
        attachField(e, &palette, 1, vertexValues(g, g.nodes[0], k.shape == Tri ? 3 : 4));

    // Field: the grey of the field at the centre pixel, exact to 2/255.
    if (face) {
        harness->beginFrame(kSize, kSize, background);
        GLSLProgram& p = program(k.program, kSize, kSize);
        p.setUniform("SolOn", true);
        p.setUniform("tess_level", 8);
        int drawn = 0;
        const unsigned made = countPrimitives(gl, [&] { drawn = draw(e, p); });
        ASSERT_EQ(drawn, g.count());
        // The relief subdivides the curved kinds: each element is many
        // primitives past the tessellation.
        if (k.type != ORV_DRAW_TRIANGLE) {
            EXPECT_GT(made, 4u * g.count());
        }
        readFrame();
        int wrong = 0;
        for (int i = 0; i < g.count(); i++) {
            int x, y;
            pixelOf(g.centre[i], x, y);
            const double want =
                255.0 * (1.0 - fieldAt((x + 0.5) / kSize * 2 - 1, (y + 0.5) / kSize * 2 - 1));
            const auto got = px(x, y);
            if (std::abs(got[0] - want) > 2.0 || got[0] != got[2]) {
                if (wrong++ < 5)
                    ADD_FAILURE()
                        << "element " << i << " at pixel " << x << ", " << y << " shows "
                        << got[0] << " " << got[1] << " " << got[2] << ", wants grey " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // Picking: the number of the element, above a base of several bytes.
    const int base = 70000;
    {
        harness->beginFrame(kSize, kSize, background);
        GLSLProgram& p = program(k.program, kSize, kSize);
        p.setUniform("Picking", true);
        p.setUniform("BasePicking", base);
        p.setUniform("tess_level", 8);
        draw(e, p);
        readFrame();
        int wrong = 0;
        for (int i = 0; i < g.count(); i++) {
            int x, y;
            pixelOf(g.centre[i], x, y);
            const auto c = px(x, y);
            const long id = c[3] * 16777216L + c[0] * 65536L + c[1] * 256L + c[2];
            if (id != base + i && wrong++ < 5)
                ADD_FAILURE() << "element " << i << " picks as " << id - base;
        }
        EXPECT_EQ(wrong, 0);
    }

    // Highlight: only the highlighted element's centre is cyan (points
    // are highlighted as a whole object).
    if (k.shape != Point) {
        for (int h : {0, g.count() / 2, g.count() - 1}) {
            SCOPED_TRACE("highlight " + std::to_string(h));
            e.object->highlightIds = {h};
            harness->beginFrame(kSize, kSize, background);
            GLSLProgram& p = program(k.program, kSize, kSize);
            p.setUniform("tess_level", 8);
            draw(e, p);
            readFrame();
            int cyan = 0;
            for (int i = 0; i < g.count(); i++) {
                int x, y;
                pixelOf(g.centre[i], x, y);
                const auto c = px(x, y);
                const bool isCyan = c[0] == 0 && c[1] == 255 && c[2] == 255;
                EXPECT_EQ(isCyan, i == h) << "element " << i;
                cyan += isCyan;
            }
            EXPECT_EQ(cyan, 1);
        }
        e.object->highlightIds.clear();
    }
    if (HasFailure())
        harness->saveFrame(std::string("grid-") + k.what);
}

// Test names from the kinds' names: "P2 edges" gives "P2Edges".
INSTANTIATE_TEST_SUITE_P(EveryKind, GridKind, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& p) {
                             std::string name;
                             bool wordStart = true;
                             for (const char* c = p.param.what; *c; c++) {
                                 if (*c != ' ')
                                     name += wordStart ? static_cast<char>(std::toupper(*c)) : *c;
                                 wordStart = *c == ' ';
                             }
                             return name;
                         });

// A smooth map of the frame's square onto itself that keeps its sides:
// straight cells become trapezoids (twisted quadrilaterals), and the sides
// of curved cells bend.
std::array<double, 3> bentSquare(double gx, double gy, double steps)
{
    const double x = -1 + 2 * gx / steps, y = -1 + 2 * gy / steps;
    const double s = std::sin(kPi * x) * std::sin(kPi * y);
    return {x + 0.12 * s, y + 0.09 * std::sin(kPi * x) * std::sin(2 * kPi * y), 0.0};
}

// Triangles and quadrilaterals sharing their sides on a bent grid, with a
// field shown at a high tessellation level: however each element
// subdivides its inside, the two elements of a side split it alike, so
// the whole square is covered.
TEST_F(GridTest, TrianglesAndQuadrilateralsWithAFieldLeaveNoGap)
{
    struct Mix {
        const char* what;
        int degree;
        int triType, quadType;
        const char *triProgram, *quadProgram;
    } mixes[] = {
        {"P1 and Q1", 1, ORV_DRAW_TRIANGLE, ORV_DRAW_QUAD, "TriSha", "QuaSha"},
        {"P2 and Q2", 2, ORV_DRAW_TRIANGLEP2, ORV_DRAW_QUADQ2, "P2TriSha", "Q2QuaSha"},
        {"P3 and Q3", 3, ORV_DRAW_TRIANGLEP3, ORV_DRAW_QUADQ3, "P3TriSha", "Q3QuaSha"},
    };
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    OrvDrawPalette palette(pal, ORV_CM_GRAYSCALE, 9, true);
    const int cells = 24;
    for (const Mix& m : mixes) {
        SCOPED_TRACE(m.what);
        // Quadrilaterals on most cells, triangles in a scattered third; one
        // grid numbers the lattice points for both objects.
        auto quadAt = [](int cx, int cy) { return (cx * 7 + cy * 3) % 3 != 0; };
        const Grid g = gridOf(cellsOf(Tri, cells, m.degree, m.degree, quadAt), cells * m.degree,
                              bentSquare, 11);
        const int triNodes = DrawTypeNodeCount[m.triType];
        const int quadNodes = DrawTypeNodeCount[m.quadType];
        const std::vector<unsigned> triIdx = elementsOf(g, triNodes);
        const std::vector<unsigned> quadIdx = elementsOf(g, quadNodes);
        const int nt = static_cast<int>(triIdx.size()) / triNodes;
        const int nq = static_cast<int>(quadIdx.size()) / quadNodes;
        ASSERT_GT(nt, 300);
        ASSERT_GT(nq, 300);
        TestElement tri = element(m.triType, g.xyz, nt, triIdx);
        TestElement quad = element(m.quadType, g.xyz, nq, quadIdx);
        attachField(tri, &palette, 1, vertexValues(g, triNodes, 3));
        attachField(quad, &palette, 1, vertexValues(g, quadNodes, 4));
        for (int level : {4, 25, 125}) {
            SCOPED_TRACE("tessellation level " + std::to_string(level));
            harness->beginFrame(kSize, kSize, background);
            for (auto [e, name] :
                 {std::make_pair(&tri, m.triProgram), std::make_pair(&quad, m.quadProgram)}) {
                GLSLProgram& p = program(name, kSize, kSize);
                p.setUniform("SolOn", true);
                p.setUniform("tess_level", level);
                draw(*e, p);
            }
            readFrame();
            int holes = 0;
            for (size_t i = 0; i < frame.size(); i += 4)
                holes += frame[i] == 255 && frame[i + 1] == 0 && frame[i + 2] == 255;
            EXPECT_EQ(holes, 0);
            if (holes)
                harness->saveFrame(std::string("gaps-") + m.what + "-" + std::to_string(level));
        }
    }
}

// A gently bent square, inset in the frame so that the background around
// it is one region reaching the frame's border: cells of an 8 x 8 grid
// bend about as much as those of a 24 x 24 grid under (x + 0.04 sin 2 pi y,
// y + 0.04 sin 2 pi x), so that the tessellation levels stay those of
// such a mesh; its outer sides stay straight, at x = +-0.9 and y = +-0.9.
std::array<double, 3> gentlyBentSquare(double gx, double gy, double steps)
{
    const double x = gx / steps, y = gy / steps;
    const double bx = x + 0.016 * std::sin(kPi * x) * std::sin(2 * kPi * y);
    const double by = y + 0.016 * std::sin(2 * kPi * x) * std::sin(kPi * y);
    return {-0.9 + 1.8 * bx, -0.9 + 1.8 * by, 0.0};
}

// Background pixels (RGBA frame of size x size, the background's colour
// rgb) that no path of background pixels joins to the frame's border:
// holes inside the drawn surface.
int enclosedBackground(const std::vector<uint8_t>& frame, int size, const uint8_t rgb[3])
{
    auto isBackground = [&](const uint8_t* c) {
        return c[0] == rgb[0] && c[1] == rgb[1] && c[2] == rgb[2];
    };
    std::vector<char> reached(static_cast<size_t>(size) * size, 0);
    std::deque<int> todo;
    auto visit = [&](int x, int y) {
        const int i = y * size + x;
        if (!reached[i] && isBackground(&frame[4 * static_cast<size_t>(i)])) {
            reached[i] = 1;
            todo.push_back(i);
        }
    };
    for (int k = 0; k < size; k++) {
        visit(k, 0);
        visit(k, size - 1);
        visit(0, k);
        visit(size - 1, k);
    }
    while (!todo.empty()) {
        const int i = todo.front(), x = i % size, y = i / size;
        todo.pop_front();
        if (x > 0)
            visit(x - 1, y);
        if (x + 1 < size)
            visit(x + 1, y);
        if (y > 0)
            visit(x, y - 1);
        if (y + 1 < size)
            visit(x, y + 1);
    }
    int enclosed = 0;
    for (size_t i = 0; i < reached.size(); i++)
        enclosed += !reached[i] && isBackground(&frame[4 * i]);
    return enclosed;
}

// A program of the bundle that also hands the positions of every triangle
// it draws to a transform-feedback buffer, three clip-space points each.
class CapturingProgram {
public:
    CapturingProgram(QOpenGLFunctions_4_0_Core* gl, const char* name) : m_gl(gl)
    {
        m_program.setFunctions(gl);
        const SceneProgram* s = findStageProgram(name);
        EXPECT_NE(s, nullptr) << name;
        if (!s)
            return;
        const std::pair<const char*, int> stages[] = {{s->vs, Vertex},
                                                      {s->tcs, TessControl},
                                                      {s->tes, TessEvaluation},
                                                      {s->gs, Geometry},
                                                      {s->fs, Fragment}};
        for (auto [path, stage] : stages) {
            if (path) {
                EXPECT_TRUE(m_program.compileShaderFromResource(QString::fromLatin1(path), stage))
                    << name << ": " << m_program.log();
            }
        }
        const char* varyings[] = {"gl_Position"};
        gl->glTransformFeedbackVaryings(static_cast<GLuint>(m_program.handle()), 1, varyings,
                                        GL_INTERLEAVED_ATTRIBS);
        EXPECT_TRUE(m_program.link()) << name << ": " << m_program.log();
        gl->glGenBuffers(1, &m_buffer);
    }
    ~CapturingProgram() { m_gl->glDeleteBuffers(1, &m_buffer); }

    // The program, current, with the plain uniforms of a size x size frame.
    GLSLProgram& use(int size)
    {
        m_program.use();
        setPlainUniforms(m_program, size, size);
        return m_program;
    }

    // Draws (with the program current) and appends the clip-space points
    // of the triangles drawn to `points`, 4 floats each as bit patterns.
    template <typename Draw>
    void capture(Draw draw, std::vector<uint32_t>& points)
    {
        for (;;) {
            m_gl->glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, m_buffer);
            m_gl->glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, m_buffer);
            GLuint queries[2];
            m_gl->glGenQueries(2, queries);
            m_gl->glBeginQuery(GL_PRIMITIVES_GENERATED, queries[0]);
            m_gl->glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, queries[1]);
            m_gl->glBeginTransformFeedback(GL_TRIANGLES);
            draw();
            m_gl->glEndTransformFeedback();
            m_gl->glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
            m_gl->glEndQuery(GL_PRIMITIVES_GENERATED);
            GLuint generated = 0, written = 0;
            m_gl->glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &generated);
            m_gl->glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &written);
            m_gl->glDeleteQueries(2, queries);
            if (written == generated && generated <= m_triangles) {
                if (written == 0)
                    return;
                const auto* p = static_cast<const uint32_t*>(m_gl->glMapBufferRange(
                    GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(48) * written,
                    GL_MAP_READ_BIT));
                ASSERT_NE(p, nullptr);
                points.insert(points.end(), p, p + 12 * static_cast<size_t>(written));
                m_gl->glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
                return;
            }
            // Too small: make room for all of them and draw again.
            m_triangles = generated + generated / 4;
            m_gl->glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER,
                               static_cast<GLsizeiptr>(48) * m_triangles, nullptr, GL_STREAM_READ);
        }
    }

private:
    QOpenGLFunctions_4_0_Core* m_gl;
    GLSLProgram m_program;
    GLuint m_buffer = 0;
    GLuint m_triangles = 0;
};

// Sides of the drawn triangles (12 bit patterns each, as captured) that
// only one triangle has and that do not lie on the grid's outer border at
// x = +-edge or y = +-edge: where two elements meet, their tessellations
// must put the very same points on the shared side, or the rasteriser
// can leave a pixel uncovered between them. Points are compared by the
// bits of x and y (the view has w = 1, and depth covers no pixel); sides
// is room for the work, kept between calls.
int unmatchedSides(const std::vector<uint32_t>& points, float edge,
                   std::vector<std::pair<uint64_t, uint64_t>>& sides)
{
    auto xy = [&](size_t at) { return uint64_t(points[at]) << 32 | points[at + 1]; };
    sides.clear();
    for (size_t t = 0; t + 12 <= points.size(); t += 12)
        for (size_t e = 0; e < 3; e++) {
            const uint64_t a = xy(t + 4 * e), b = xy(t + 4 * ((e + 1) % 3));
            sides.emplace_back(std::min(a, b), std::max(a, b));
        }
    std::sort(sides.begin(), sides.end());
    auto onBorder = [edge](uint64_t p) {
        const uint32_t bx = static_cast<uint32_t>(p >> 32), by = static_cast<uint32_t>(p);
        float x, y;
        memcpy(&x, &bx, 4);
        memcpy(&y, &by, 4);
        return std::abs(std::abs(x) - edge) < 1e-5f || std::abs(std::abs(y) - edge) < 1e-5f;
    };
    int unmatched = 0;
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && sides[j] == sides[i])
            j++;
        if (j - i == 1 && !(onBorder(sides[i].first) && onBorder(sides[i].second)))
            unmatched++;
        i = j;
    }
    return unmatched;
}

// Curved triangles beside triangles or quadrilaterals of the same degree,
// in random order on a bent grid, at every fourth tessellation level from
// 1 to 125 (the field shown at every other one): the elements holding a
// side put the same points on it to the bit, and no background pixel shows
// through inside the outline.
TEST_F(GridTest, CurvedSidesMeetToTheBitAtEveryLevel)
{
    struct Mix {
        const char* what;
        int degree;
        bool quads; // two thirds of the cells quadrilaterals, the rest triangles
        int triType, quadType;
        const char *triProgram, *quadProgram;
    } mixes[] = {
        {"P2 triangles", 2, false, ORV_DRAW_TRIANGLEP2, ORV_DRAW_QUADQ2, "P2TriSha", "Q2QuaSha"},
        {"P3 and Q3", 3, true, ORV_DRAW_TRIANGLEP3, ORV_DRAW_QUADQ3, "P3TriSha", "Q3QuaSha"},
        {"P4 and Q4", 4, true, ORV_DRAW_TRIANGLEP4, ORV_DRAW_QUADQ4, "P4TriSha", "Q4QuaSha"},
    };
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    OrvDrawPalette palette(pal, ORV_CM_GRAYSCALE, 9, true);
    const int cells = 8;
    const uint8_t magenta[3] = {255, 0, 255}; // the background
    for (const Mix& m : mixes) {
        SCOPED_TRACE(m.what);
        auto quadAt = [&m](int cx, int cy) { return m.quads && (cx * 7 + cy * 3) % 3 != 0; };
        const Grid g = gridOf(cellsOf(Tri, cells, m.degree, m.degree, quadAt), cells * m.degree,
                              gentlyBentSquare, 13);
        struct Part {
            TestElement element;
            std::unique_ptr<CapturingProgram> program;
        };
        std::vector<Part> parts;
        for (auto [type, name, vertices] : {std::make_tuple(m.triType, m.triProgram, 3),
                                            std::make_tuple(m.quadType, m.quadProgram, 4)}) {
            const int nodes = DrawTypeNodeCount[type];
            const std::vector<unsigned> idx = elementsOf(g, nodes);
            const int n = static_cast<int>(idx.size()) / nodes;
            if (n == 0)
                continue;
            Part p{element(type, g.xyz, n, idx), std::make_unique<CapturingProgram>(gl, name)};
            attachField(p.element, &palette, 1, vertexValues(g, nodes, vertices));
            parts.push_back(std::move(p));
        }
        ASSERT_EQ(parts.size(), m.quads ? 2u : 1u);
        std::vector<uint32_t> points;
        std::vector<std::pair<uint64_t, uint64_t>> sides;
        for (int level = 1; level <= 125; level += 4) {
            const bool field = level % 8 == 1;
            SCOPED_TRACE("tessellation level " + std::to_string(level) +
                         (field ? ", field shown" : ", no field"));
            harness->beginFrame(kSize, kSize, background);
            points.clear();
            for (Part& p : parts) {
                GLSLProgram& prog = p.program->use(kSize);
                prog.setUniform("SolOn", field);
                prog.setUniform("tess_level", level);
                p.program->capture([&] { draw(p.element, prog); }, points);
            }
            readFrame();
            EXPECT_EQ(unmatchedSides(points, 0.9f, sides), 0);
            const int holes = enclosedBackground(frame, kSize, magenta);
            EXPECT_EQ(holes, 0);
            if (HasFailure()) {
                harness->saveFrame(std::string("pinholes-") + m.what + "-" +
                                   std::to_string(level));
                return;
            }
        }
    }
}

} // namespace

