// Writes a scene's atlas file (".scr") and object file (".dat") from a small text description,
// so tests and experiments can make scenes of their own.
//
//   qelpack <description.txt> <root folder> <scene> [variant]
//
// Writes <root>/Data/<scene>/<scene>.scr and <scene>.dat (or <scene>_<variant>.dat). Lines:
//   rect X1 Y1 X2 Y2                         an atlas rectangle
//   name NAME R0 R1 ...                      a name entry with its frames (rectangle indices);
//                                            a '~' in NAME stands for a blank
//   object NAME X Y FRAME SCALE ANGLE FLAGS  a placed object (NAME from the name table)
//   track START END FADE MODE TX TY TFRAME TSCALE TANGLE
//                                            a track for the previous object (times in ms, MODE
//                                            "-" for none); sets the object's track flag
// Blank lines and lines starting with '/' or ';' are skipped.
#include "game/scene/QelFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Times are unsigned 32-bit and the target values signed 16-bit, matching the widths they are
// later written with. An empty mode means none.
struct Track {
    uint32_t start = 0, end = 0, fade = 0;
    std::string mode;
    int16_t tx = 0, ty = 0, tframe = 0, tscale = 100, tangle = 0;
};

// The name is kept as an index into the name table, not as text, because the object record stores
// only that number.
struct Object {
    uint16_t nameIndex = 0;
    int16_t x = 0, y = 0, frame = 0, scale = 100, angle = 0;
    uint8_t flags = 0;
    bool hasTrack = false;
    Track track;
};

// Appends the low 16 bits, low byte first, whatever the host's byte order. 300 (0x012C) becomes 2C
// 01, and -2 becomes FE FF.
void Put16(std::string& out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// A failed open needs no check of its own: it sets the stream's fail state, the write then does
// nothing, and the result is false.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode matters because text mode on Windows would expand each 0x0A byte to two and
    // shift everything after it.
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

} // namespace

// Parses the whole description into memory, builds both files as byte strings, checks them, and
// only then touches the disk. Returns 2 for missing arguments and 1 for other reported errors.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: qelpack <description.txt> <root folder> <scene> [variant]\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "qelpack: cannot read " << argv[1] << "\n";
        return 1;
    }
    // Flat list, four consecutive values per rectangle, hence the division by 4 when the count is
    // written.
    std::vector<int> rects;
    std::vector<int> frames;
    std::vector<std::string> names;
    // Runs parallel to names: the position in frames where each name's run begins. If the first
    // name lists 0 1 2 and the second lists 3, this holds 0 and 3.
    std::vector<int> firsts;
    std::vector<Object> objects;

    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream s(line);
        std::string kind;
        // Extraction skips leading blanks, so an indented comment is recognised too, and a line of
        // only blanks fails to yield a word.
        if (!(s >> kind) || kind[0] == '/' || kind[0] == ';')
            continue;
        bool ok = true;
        if (kind == "rect") {
            int v[4];
            ok = bool(s >> v[0] >> v[1] >> v[2] >> v[3]);
            rects.insert(rects.end(), v, v + 4);
        } else if (kind == "name") {
            std::string n;
            ok = bool(s >> n) && n.size() <= 32;
            for (char& c : n)
                if (c == '~')
                    c = ' ';
            names.push_back(n);
            firsts.push_back(int(frames.size()));
            int r;
            while (s >> r)
                frames.push_back(r);
        } else if (kind == "object") {
            std::string n;
            int x, y, f, sc, a, fl;
            ok = bool(s >> n >> x >> y >> f >> sc >> a >> fl);
            // The same replacement as for name entries, so that both spellings compare equal
            // below.
            for (char& c : n)
                if (c == '~')
                    c = ' ';
            Object o;
            size_t i = 0;
            // A name must be declared above the objects that use it. With duplicates the first
            // entry wins; an unknown name leaves i at names.size(), which the next check rejects.
            while (i < names.size() && names[i] != n)
                ++i;
            ok = ok && i < names.size();
            o.nameIndex = uint16_t(i);
            o.x = int16_t(x), o.y = int16_t(y), o.frame = int16_t(f), o.scale = int16_t(sc), o.angle = int16_t(a);
            o.flags = uint8_t(fl);
            objects.push_back(o);
        } else if (kind == "track") {
            Track t;
            int tx, ty, tf, ts, ta;
            // The emptiness test comes first and guards the objects.back() calls below. A second
            // track line for the same object replaces the first.
            ok = !objects.empty() && bool(s >> t.start >> t.end >> t.fade >> t.mode >> tx >> ty >> tf >> ts >> ta);
            if (ok) {
                if (t.mode == "-")
                    t.mode.clear();
                t.tx = int16_t(tx), t.ty = int16_t(ty), t.tframe = int16_t(tf), t.tscale = int16_t(ts),
                t.tangle = int16_t(ta);
                objects.back().track = t;
                objects.back().hasTrack = true;
                objects.back().flags |= 0x04;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "qelpack: " << argv[1] << " line " << lineNo << ": cannot read \"" << line << "\"\n";
            return 1;
        }
    }

    std::string scr;
    Put16(scr, int(rects.size() / 4));
    for (int v : rects)
        Put16(scr, v);
    Put16(scr, int(frames.size()));
    for (int f : frames)
        Put16(scr, f);
    Put16(scr, int(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        std::string padded = names[i];
        // Names take a fixed 32 bytes, zero filled; one of exactly 32 characters has no
        // terminating zero.
        padded.resize(32, '\0');
        scr += padded;
        Put16(scr, firsts[i]);
    }

    std::string dat;
    Put16(dat, 0);
    Put16(dat, 0);
    Put32(dat, 0);
    Put16(dat, int(objects.size()));
    dat += '\0';
    dat += '\0';
    for (const Object& o : objects) {
        Put16(dat, o.x);
        Put16(dat, o.y);
        Put16(dat, o.frame);
        Put16(dat, o.scale);
        Put16(dat, o.angle);
        Put16(dat, o.nameIndex);
        dat += char(o.flags);
    }
    // Tracks follow after all the object records, in object order and without an index, so flag
    // 0x04 alone tells which object a track belongs to. An object whose FLAGS value already
    // contains 4 therefore gets a record even without a track line, filled with Track's defaults.
    for (const Object& o : objects) {
        if (!(o.flags & 0x04))
            continue;
        const Track& t = o.track;
        Put32(dat, t.start);
        Put32(dat, t.end);
        Put32(dat, 0);
        Put32(dat, t.fade);
        // The length precedes the text, so a track with no mode writes 0 and no characters.
        Put32(dat, uint32_t(t.mode.size()));
        dat += t.mode;
        Put16(dat, t.tx);
        Put16(dat, t.ty);
        Put16(dat, t.tframe);
        Put16(dat, t.tscale);
        Put16(dat, t.tangle);
        Put16(dat, 0);
        dat += '\0';
    }

    // Nothing is written that the game would refuse to load.
    std::string refused;
    if (!Orvo::QelFile::CheckSceneBytes(std::vector<uint8_t>(scr.begin(), scr.end()),
                                        std::vector<uint8_t>(dat.begin(), dat.end()), refused)) {
        std::cerr << "qelpack: " << argv[1] << ": the game would not load this scene: " << refused << "\n";
        return 1;
    }
    std::string variant = argc > 4 ? argv[4] : "0";
    // Digits only and at most five of them, so std::stoi below can neither throw nor overflow.
    if (variant.empty() || variant.find_first_not_of("0123456789") != std::string::npos || variant.size() > 5) {
        std::cerr << "qelpack: the variant must be a number: " << variant << "\n";
        return 1;
    }

    std::string scene = argv[3];
    // Keeps the scene a single folder name, since it serves both as the directory under Data and
    // as the file stem.
    if (scene.empty() || scene.find_first_of("/\\") != std::string::npos || scene == "." || scene == "..") {
        std::cerr << "qelpack: not a scene name: " << scene << "\n";
        return 1;
    }
    std::filesystem::path dir = std::filesystem::path(argv[2]) / "Data" / scene;
    std::error_code ec;
    // The error_code form doesn't throw; if the folder can't be made, the writes below fail and
    // report it.
    std::filesystem::create_directories(dir, ec);
    // Going through a number drops leading zeros: "007" gives <scene>_7.dat, while "0" and "000"
    // give the plain <scene>.dat.
    std::string datName = scene + (std::stoi(variant) != 0 ? "_" + std::to_string(std::stoi(variant)) : "") + ".dat";
    if (!WriteFile(dir / (scene + ".scr"), scr) || !WriteFile(dir / datName, dat)) {
        std::cerr << "qelpack: cannot write into " << dir.string() << "\n";
        return 1;
    }
    return 0;
}
