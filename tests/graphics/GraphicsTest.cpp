/*
 * Checks how Graphics turns drawing calls into operations on its destination image. Most tests
 * draw into a RecordingImage, which overrides the image operations and notes each as text or spans
 * instead of painting; the test then compares that record with the expected list. Clipping,
 * translation and scaling show up as changed rectangles, and the name of the recorded operation
 * shows which blit was chosen. The antialiasing test uses real memory images and reads pixels
 * back. Case tables hold captureless lambdas, and each case gets fresh images and a fresh
 * Graphics, so no state leaks between cases.
 */
#include "ImageFixtures.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Matrix.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace GraphicsTest {

using namespace Orvo;
using namespace OrvoTestImages;

namespace {

// Writes a rectangle as "(x,y,width,height)", the form in which the expected strings of the tables
// give their rectangles.
std::string R(const Rect& r)
{
    std::ostringstream s;
    s << "(" << r.mX << "," << r.mY << "," << r.mWidth << "," << r.mHeight << ")";
    return s.str();
}

// A destination that writes down which image operation each draw reached.
class RecordingImage : public Image {
public:
    std::vector<std::string> mCalls;
    // Holds the spans of the latest FillSpans call only, since each call replaces the list.
    std::vector<Span> mSpans;
    // Counts FillSpans calls, including those with no spans, which mSpans alone could not tell
    // from no call at all.
    int mSpanCalls = 0;
    // The answer TryFillPolygonHW gives. While false, Graphics has to fall back to spans.
    bool mAcceptPolygons = false;

    // Sets only the size, which Graphics needs for its clip. No pixels are allocated here, so the
    // overrides below just record and do not call the base class.
    RecordingImage(int w, int h)
    {
        mWidth = w;
        mHeight = h;
    }
    bool TryFillPolygonHW(const Point*, int, const Rect&, const Color&, int, int, int, bool) override
    {
        // The offer is recorded before the answer is given, so a refused polygon leaves "poly" in
        // the list too.
        mCalls.push_back("poly");
        return mAcceptPolygons;
    }
    void FillRect(const Rect& r, const Color&, int) override { mCalls.push_back("fill" + R(r)); }
    void DrawRect(const Rect& r, const Color&, int) override { mCalls.push_back("rect" + R(r)); }
    void ClearRect(const Rect& r) override { mCalls.push_back("clear" + R(r)); }
    void DrawLine(double x1, double y1, double x2, double y2, const Color&, int) override
    {
        std::ostringstream s;
        s << "line(" << x1 << "," << y1 << "," << x2 << "," << y2 << ")";
        mCalls.push_back(s.str());
    }
    // Copies the spans out, so the test can read them after the caller's array is gone. Nothing is
    // added to mCalls; span fills are checked through mSpans and mSpanCalls.
    void FillSpans(const Span* spans, int count, const Color&, int) override
    {
        ++mSpanCalls;
        mSpans.assign(spans, spans + count);
    }
    void Blt(Image*, int x, int y, const Rect& src, const Color& c, int) override
    {
        std::ostringstream s;
        // Any colour other than white adds "mod", which reveals whether Graphics passed its own
        // colour or the neutral one.
        s << "blt(" << x << "," << y << ")" << R(src) << (c == Color::White ? "" : "mod");
        mCalls.push_back(s.str());
    }
    void BltMirrored(Image*, int x, int y, const Rect& src, const Color&, int) override
    {
        std::ostringstream s;
        s << "mirror(" << x << "," << y << ")" << R(src);
        mCalls.push_back(s.str());
    }
    // The unnamed third rectangle and the colour are left out of the record, so a wrong value
    // there would not fail a test.
    void StretchBlt(Image*, const Rect& d, const Rect& s, const Rect&, const Color&, int, bool fast) override
    {
        mCalls.push_back("stretch" + R(d) + R(s) + (fast ? "fast" : ""));
    }
    void StretchBltMirrored(Image*, const Rect& d, const Rect& s, const Rect&, const Color&, int, bool) override
    {
        mCalls.push_back("stretchmirror" + R(d) + R(s));
    }
    void BltSubpixel(Image*, float x, float y, const Rect& s, const Rect&, const Color&, int) override
    {
        std::ostringstream o;
        o << "subpixel(" << x << "," << y << ")" << R(s);
        mCalls.push_back(o.str());
    }
    void BltRotated(Image*, float x, float y, const Rect& s, const Rect&, const Color&, int, double angle, float cx,
                    float cy) override
    {
        std::ostringstream o;
        o << "rotated(" << x << "," << y << "," << angle << "," << cx << "," << cy << ")" << R(s);
        mCalls.push_back(o.str());
    }
    void BltTransformed(Image*, float x, float y, const Matrix3x3&, const Rect&, const Color&, int, const Rect& s,
                        bool linear) override
    {
        std::ostringstream o;
        o << "matrix(" << x << "," << y << ")" << R(s) << (linear ? "linear" : "");
        mCalls.push_back(o.str());
    }
    // Records how many triangles came and the offset passed with them, but not the vertices.
    void DrawTexturedTriangles(Image*, const TexturedVertex (*)[3], int count, const Rect&, const Color&, int,
                               float tx, float ty, bool) override
    {
        std::ostringstream o;
        o << "triangles(" << count << "," << tx << "," << ty << ")";
        mCalls.push_back(o.str());
    }
};

using Calls = std::vector<std::string>;

} // namespace

// An outline of (0,0,9,9) covers 10 x 10 pixels, as its far edges lie on column and row 9. It fits
// a 10 x 10 clip and goes out as one rect, but with a 9 x 9 clip it is split into top, bottom,
// left and right fills. The two outside the clip still arrive, with height or width 0.
// Translations are cut towards zero: -1.5 becomes -1, so a 5 high fill loses one row and not two.
TEST(Graphics, FillsAndOutlines)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; all they
        // need must come through the argument.
        void (*draw)(Graphics&);
        Calls expected;
    } cases[] = {
        {"fill clipped", [](Graphics& g) { g.FillRect(-5, 2, 10, 3); }, {"fill(0,2,5,3)"}},
        {"fill alpha 0", [](Graphics& g) { g.SetColor(Color(1, 2, 3, 0)); g.FillRect(0, 0, 5, 5); }, {}},
        {"outline alpha 0", [](Graphics& g) { g.SetColor(Color(1, 2, 3, 0)); g.DrawRect(0, 0, 5, 5); }, {}},
        {"clear ignores alpha", [](Graphics& g) { g.SetColor(Color(1, 2, 3, 0)); g.ClearRect(1, 1, 2, 2); },
         {"clear(1,1,2,2)"}},
        {"line ignores alpha", [](Graphics& g) { g.SetColor(Color(1, 2, 3, 0)); g.DrawLine(1, 1, 3, 3); },
         {"line(1,1,3,3)"}},
        {"outline inside", [](Graphics& g) { g.SetClipRect(0, 0, 10, 10); g.DrawRect(0, 0, 9, 9); }, {"rect(0,0,9,9)"}},
        {"outline crossing the clip",
         [](Graphics& g) { g.SetClipRect(0, 0, 9, 9); g.DrawRect(0, 0, 9, 9); },
         {"fill(0,0,9,1)", "fill(0,9,9,0)", "fill(0,1,1,8)", "fill(9,1,0,8)"}},
        {"truncating translation",
         [](Graphics& g) { g.Translate(2.7f, -1.5f); g.FillRect(0, 0, 5, 5); }, {"fill(2,0,5,4)"}},
        {"clip narrows, set replaces",
         [](Graphics& g) {
             g.ClipRect(10, 10, 50, 50);
             // ClipRect intersects with the clip in force: (10,10,50,50) and (0,0,20,20) leave
             // (10,10,10,10).
             g.ClipRect(0, 0, 20, 20);
             g.FillRect(0, 0, 100, 100);
             // SetClipRect drops the earlier clip but is still bounded by the 100 x 100 image, so
             // 200 x 200 from (30,30) becomes 70 x 70.
             g.SetClipRect(30, 30, 200, 200);
             g.FillRect(0, 0, 100, 100);
         },
         {"fill(10,10,10,10)", "fill(30,30,70,70)"}},
        {"state stack",
         [](Graphics& g) {
             g.PopState(); // empty: nothing changes
             g.PushState();
             g.Translate(5, 5);
             // Clip rectangles are given in translated coordinates, so this one lies at (5,5) on
             // the image. PopState must undo both the translation and the clip for the last fill
             // to cover everything.
             g.ClipRect(0, 0, 10, 10);
             g.FillRect(0, 0, 100, 100);
             g.PopState();
             g.FillRect(0, 0, 100, 100);
         },
         {"fill(5,5,10,10)", "fill(0,0,100,100)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImage img(100, 100);
        Graphics g(&img);
        g.SetColor(Color::White);
        c.draw(g);
        EXPECT_EQ(img.mCalls, c.expected);
    }
}

// The end points are passed by reference and moved onto the clip. The limit is the last pixel
// inside, so on an 8 x 8 image the ends become 0 and 7, not 8. A line wholly above the image
// returns false, and the vertical line checks the case without any x difference.
TEST(Graphics, ClipLine)
{
    RecordingImage img(8, 8);
    Graphics g(&img);
    double x1 = -10, y1 = 5, x2 = 10, y2 = 5;
    ASSERT_TRUE(g.ClipLine(x1, y1, x2, y2));
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 7);
    EXPECT_EQ(y1, 5);
    double a = 0, b = -3, c = 7, d = -3;
    EXPECT_FALSE(g.ClipLine(a, b, c, d));
    double p = 4, q = -4, r = 4, s = 20;
    ASSERT_TRUE(g.ClipLine(p, q, r, s));
    EXPECT_EQ(q, 0);
    EXPECT_EQ(s, 7);
}

// A source rectangle that reaches past the image on the right (5 + 6 > 10) is refused, while a
// negative start is cut: -2 with width 4 leaves width 2, and the destination moves from 10 to 12.
// A mirrored draw at x = -3 loses its first three columns on screen, which show the source's right
// side, so the source stays at 0 with width 7. At x = 95 the five visible columns come from source
// columns 5 to 9.
TEST(Graphics, ImageDraws)
{
    struct Case {
        const char* name;
        void (*draw)(Graphics&, Image*);
        Calls expected;
    } cases[] = {
        {"partly clipped", [](Graphics& g, Image* i) { g.DrawImage(i, -3, 95); }, {"blt(0,95)(3,0,7,5)"}},
        {"source beyond the image", [](Graphics& g, Image* i) { g.DrawImage(i, 0, 0, Rect(5, 0, 6, 4)); }, {}},
        {"source rect", [](Graphics& g, Image* i) { g.DrawImage(i, 10, 10, Rect(2, 3, 4, 5)); },
         {"blt(10,10)(2,3,4,5)"}},
        {"negative source is cut, not refused", [](Graphics& g, Image* i) { g.DrawImage(i, 10, 10, Rect(-2, 0, 4, 4)); },
         {"blt(12,10)(0,0,2,4)"}},
        {"modulated", [](Graphics& g, Image* i) { g.SetModulateImages(true); g.DrawImage(i, 0, 0); },
         {"blt(0,0)(0,0,10,10)mod"}},
        {"stretched", [](Graphics& g, Image* i) { g.Translate(1, 2); g.SetFastStretch(true); g.DrawImage(i, 0, 0, 20, 30); },
         {"stretch(1,2,20,30)(0,0,10,10)fast"}},
        {"scaled", [](Graphics& g, Image* i) { g.SetScale(2, 2, 0, 0); g.DrawImage(i, 5, 5); },
         {"stretch(10,10,20,20)(0,0,10,10)"}},
        {"mirror clipped on the left keeps the source's left",
         [](Graphics& g, Image* i) { g.DrawImageMirror(i, -3, 0); }, {"mirror(0,0)(0,0,7,10)"}},
        {"mirror clipped on the right", [](Graphics& g, Image* i) { g.DrawImageMirror(i, 95, 0); },
         {"mirror(95,0)(5,0,5,10)"}},
        {"subpixel", [](Graphics& g, Image* i) { g.Translate(1.5f, 0.0f); g.DrawImageF(i, 2.25f, 3); },
         {"subpixel(3.75,3)(0,0,10,10)"}},
        {"rotated, integer centre", [](Graphics& g, Image* i) { g.DrawImageRotated(i, 4, 5, 0.5, nullptr); },
         {"rotated(4,5,0.5,5,5)(0,0,10,10)"}},
        {"matrix", [](Graphics& g, Image* i) { g.SetLinearFilter(true); g.DrawImageMatrix(i, Matrix3x3(), 1, 2); },
         {"matrix(1,2)(0,0,10,10)linear"}},
        {"cel by number", [](Graphics& g, Image* i) { i->mNumCols = 2; i->mNumRows = 2; g.DrawImageCel(i, 0, 0, 3); },
         {"blt(0,0)(5,5,5,5)"}},
        {"cel out of range", [](Graphics& g, Image* i) { i->mNumCols = 2; g.DrawImageCel(i, 0, 0, 2, 0); }, {}},
        {"triangles", [](Graphics& g, Image* i) {
             // The translation is not added to the vertices; it travels as a separate offset,
             // recorded as 3,4. A single triangle is sent as an array of one.
             g.Translate(3, 4);
             TexturedVertex v{0, 0, 0, 0, 0};
             g.DrawTexturedTriangle(i, v, v, v);
         }, {"triangles(1,3,4)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImage dst(100, 100);
        RecordingImage src(10, 10);
        // No colour is set here, so the "modulated" case sees the initial colour of a Graphics.
        // That is not white, hence the "mod" in its expected string.
        Graphics g(&dst);
        c.draw(g, &src);
        EXPECT_EQ(dst.mCalls, c.expected);
    }
}

// The position names the centre of the image, so a 10 x 10 source at 50 starts at 45, and one
// stretched to 20 high starts at 40. The subpixel form adds half a pixel, giving 45.5. The
// vertical flip ends up in the matrix blit, which takes the centre itself and so records 50,50.
TEST(Graphics, TransformDrawsPickTheSimplestBlit)
{
    struct Case {
        const char* name;
        void (*build)(Transform2D&);
        bool subpixel;
        std::string expected;
    } cases[] = {
        {"identity", [](Transform2D&) {}, false, "blt(45,45)(0,0,10,10)"},
        {"identity subpixel", [](Transform2D&) {}, true, "subpixel(45.5,45.5)(0,0,10,10)"},
        {"mirror", [](Transform2D& t) { t.Scale(-1, 1); }, false, "mirror(45,45)(0,0,10,10)"},
        {"stretched mirror", [](Transform2D& t) { t.Scale(-1, 2); }, false, "stretchmirror(45,40,10,20)(0,0,10,10)"},
        {"rotation", [](Transform2D& t) { t.Rotate(0.5f); }, false, "rotated(45,45,0.5,5,5)(0,0,10,10)"},
        {"complex", [](Transform2D& t) { t.Scale(1, -1); }, false, "matrix(50,50)(0,0,10,10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImage dst(100, 100);
        RecordingImage src(10, 10);
        Graphics g(&dst);
        Transform2D t;
        c.build(t);
        if (c.subpixel)
            g.DrawImageTransformF(&src, t, 50, 50);
        else
            g.DrawImageTransform(&src, t, 50, 50);
        // Exactly one operation must arrive; the assert also keeps the index below from reading an
        // empty list.
        ASSERT_EQ(dst.mCalls.size(), 1u);
        EXPECT_EQ(dst.mCalls[0], c.expected);
    }
}

// With a null destination the clip is empty, and the calls below must return without touching an
// image. Create hands back a new object that the caller has to delete, while the destination
// pointer is merely shared.
TEST(Graphics, WithoutImageDrawsNothing)
{
    Graphics g(nullptr);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    g.SetColor(Color::White);
    g.FillRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 5, 5);
    Graphics* copy = g.Create();
    EXPECT_EQ(copy->mDestImage, g.mDestImage);
    delete copy;
}

// Bottom and right edges are exclusive: the square from 10 to 20 gives 10 rows of width 10. In the
// clipped case rows 8 to 14 remain, 7 spans. The concave shape is whole in rows 0 to 4 and split
// by its notch in rows 5 to 9, so 5 + 5 x 2 = 15 spans.
TEST(Graphics, PolygonSpans)
{
    struct Case {
        const char* name;
        std::vector<Point> pts;
        Rect clip;
        int spanCount;
        // In the order y, x, width. It is compared only when spans are expected, so the zeros of
        // the empty cases mean nothing.
        Span first;
    } cases[] = {
        {"square", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, Rect(0, 0, 100, 100), 10, {10, 10, 10}},
        {"flat", {{10, 10}, {20, 10}, {30, 10}}, Rect(0, 0, 100, 100), 0, {0, 0, 0}},
        {"clipped", {{-10, 5}, {20, 5}, {20, 15}, {-10, 15}}, Rect(2, 8, 10, 100), 7, {8, 2, 10}},
        {"outside", {{200, 200}, {210, 200}, {205, 210}}, Rect(0, 0, 100, 100), 0, {0, 0, 0}},
        {"triangle", {{0, 0}, {8, 8}, {0, 8}}, Rect(0, 0, 100, 100), 8, {0, 0, 1}},
        {"concave", {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, Rect(0, 0, 100, 100), 15, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImage img(100, 100);
        Graphics g(&img);
        g.SetClipRect(c.clip);
        g.FillPolygon(c.pts.data(), int(c.pts.size()), false);
        // FillSpans is called even when the polygon is flat or outside, then with a count of 0.
        EXPECT_EQ(img.mSpanCalls, 1);
        ASSERT_EQ(int(img.mSpans.size()), c.spanCount);
        if (c.spanCount) {
            EXPECT_EQ(img.mSpans[0].y, c.first.y);
            EXPECT_EQ(img.mSpans[0].x, c.first.x);
            EXPECT_EQ(img.mSpans[0].width, c.first.width);
        }
    }

    // Spans past 8192 are dropped.
    RecordingImage tall(20, 10000);
    // The image is higher than the strip, so the clip leaves all 9000 rows and only the span limit
    // can shorten the list.
    Graphics g(&tall);
    std::vector<Point> strip = {{0, 0}, {10, 0}, {10, 9000}, {0, 9000}};
    g.FillPolygon(strip.data(), 4, false);
    EXPECT_EQ(tall.mSpans.size(), 8192u);

    // A convex polygon is offered whole first; when the image takes it there are no spans.
    RecordingImage hw(100, 100);
    hw.mAcceptPolygons = true;
    Graphics h(&hw);
    std::vector<Point> sq = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    h.FillPolygon(sq.data(), 4, true);
    EXPECT_EQ(hw.mCalls, Calls{"poly"});
    EXPECT_EQ(hw.mSpanCalls, 0);
}

TEST(Graphics, AntiAliasedPolygonOnMemoryImage)
{
    auto img = Filled(32, 32, 0xFF000000);
    Graphics g(img.get());
    g.SetColor(Color::White);
    std::vector<Point> sq = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    g.FillPolygonAA(sq.data(), 4, false);
    // Vertical edges lie half a pixel from the end pixels' centres: those get coverage 127.
    EXPECT_EQ(Pixel(*img, 15, 15), 0xFFFEFEFEu);
    // Both results are one below the coverage: 255 gives 0xFE and 127 gives 0x7E. A rounding
    // change in the blend would therefore show up here first.
    EXPECT_EQ(Pixel(*img, 10, 10), 0xFF7E7E7Eu);
    EXPECT_EQ(Pixel(*img, 19, 19), 0xFF7E7E7Eu);
    EXPECT_EQ(Pixel(*img, 20, 15), 0xFF000000u);
    EXPECT_EQ(Pixel(*img, 9, 15), 0xFF000000u);

    auto tri = Filled(32, 32, 0xFF000000);
    Graphics t(tri.get());
    t.SetColor(Color::White);
    std::vector<Point> slope = {{2, 2}, {30, 10}, {2, 20}};
    t.FillPolygonAA(slope.data(), 3, false);
    int partial = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t r = (Pixel(*tri, x, y) >> 16) & 0xFF;
            // Neither background (0) nor full coverage (0xFE), so only the shaded pixels are
            // counted.
            if (r > 0 && r < 0xFE)
                ++partial;
        }
    EXPECT_GT(partial, 10); // the sloped edges are shaded
    EXPECT_EQ(Pixel(*tri, 5, 10), 0xFFFEFEFEu);

    // A box larger than 256 x 256 uses its own map.
    auto big = Filled(300, 300, 0xFF000000);
    Graphics b(big.get());
    b.SetColor(Color::White);
    std::vector<Point> wide = {{0, 0}, {290, 0}, {290, 290}, {0, 290}};
    b.FillPolygonAA(wide.data(), 4, false);
    // The probe lies beyond 256 in both directions, in the part that a 256 x 256 map could not
    // hold.
    EXPECT_EQ(Pixel(*big, 280, 280), 0xFFFEFEFEu);
}

}  // namespace GraphicsTest
