#pragma once
// Reads the UI tree dump (as `tarnwick ui` and the level runner's dump-ui write it)
// back into elements, and finds what a player could not read on that screen: a text
// or button outside the screen, or over another text or button, and a text whose
// lines need more room than its box has (a label wrapped into what is below or
// above it: the box's neighbours were laid out for the box). What a full-screen
// cover (a screen's dim or backdrop) hides is left out, and so are the toasts and
// world-space canvases (health bars over the enemies). What a scroll view clips is
// not in the dump's lists (the dump leaves it out), so it is hidden here too.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct DumpBox {
    float x = 0, y = 0, w = 0, h = 0;
    bool Overlaps(const DumpBox& o, float slack) const {
        const float ix = std::min(x + w, o.x + o.w) - std::max(x, o.x);
        const float iy = std::min(y + h, o.y + o.h) - std::max(y, o.y);
        return ix > slack && iy > slack;
    }
};

struct DumpElement {
    std::string path;   // names from the canvas down, joined by '/'
    std::string what;   // "text \"PLAY\"" or "button"
    DumpBox box;        // a text's drawn extent, a button's rectangle
    DumpBox own;        // the element's rectangle
    float lineHeight = 0;  // a text's line on the screen (headless metrics: 1.2 x its size)
    std::vector<int> ancestors;  // node indices above it
    int node = -1;
};

struct DumpScreen {
    std::vector<DumpElement> elements;  // in draw order, the hidden ones left out
};

inline bool ReadBox(const std::string& s, size_t at, DumpBox& b) {
    return std::sscanf(s.c_str() + at, "[%f %f %f %f]", &b.x, &b.y, &b.w, &b.h) == 4;
}

inline DumpScreen ReadDump(const std::string& dump, float screenW, float screenH) {
    struct Node {
        int depth;
        std::string name;
        int parent;
        DumpBox box;
    };
    std::vector<Node> nodes;
    std::vector<std::string> canvasNames;
    std::vector<DumpElement> all;
    std::vector<size_t> coverAt;  // number of elements drawn before each full-screen cover
    bool skipCanvas = false;
    float scale = 1.0f;
    std::vector<std::string> lines;
    {
        std::istringstream in(dump);
        for (std::string l; std::getline(in, l);) {
            // A text with line breaks runs over several dump lines: join them up to its drawn box.
            if (!lines.empty() && lines.back().find("- text \"") != std::string::npos &&
                lines.back().find(" drawn=[") == std::string::npos)
                lines.back() += "\n" + l;
            else
                lines.push_back(l);
        }
    }
    for (const std::string& l : lines) {
        if (l.rfind("canvas ", 0) == 0) {
            const std::string name = l.substr(7, l.find(' ', 7) - 7);
            skipCanvas = l.find("(world") != std::string::npos || name == "ToastCanvas";
            const size_t sc = l.find(", scale ");
            scale = sc == std::string::npos ? 1.0f : std::stof(l.substr(sc + 8));
            nodes.clear();
            canvasNames.push_back(name);
            continue;
        }
        if (skipCanvas) continue;
        const size_t indent = l.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        const int depth = static_cast<int>(indent / 2);
        if (l.compare(indent, 2, "- ") == 0) {
            if (nodes.empty()) continue;
            const int owner = static_cast<int>(nodes.size()) - 1;
            DumpElement e;
            e.node = owner;
            for (int p = nodes[static_cast<size_t>(owner)].parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent)
                e.ancestors.push_back(p);
            for (int p = owner; p >= 0; p = nodes[static_cast<size_t>(p)].parent)
                e.path = nodes[static_cast<size_t>(p)].name + (e.path.empty() ? "" : "/") + e.path;
            e.path = canvasNames.back() + "/" + e.path;
            const std::string body = l.substr(indent + 2);
            if (body.rfind("text \"", 0) == 0) {
                const size_t end = body.rfind("\" size=");
                const size_t alpha = body.rfind(",", body.find(") drawn="));
                const size_t drawn = body.rfind(" drawn=");
                if (end == std::string::npos || drawn == std::string::npos || end <= 6) continue;
                const std::string text = body.substr(6, end - 6);
                const float a = std::stof(body.substr(alpha + 1));
                if (text.find_first_not_of(" ") == std::string::npos || a < 0.05f) continue;
                if (!ReadBox(body, drawn + 7, e.box)) continue;
                e.what = "text \"" + text + "\"";
                e.own = nodes[static_cast<size_t>(owner)].box;
                e.lineHeight = 1.2f * std::stof(body.substr(end + 7)) * scale;
                e.ancestors.insert(e.ancestors.begin(), owner);
                all.push_back(e);
            } else if (body.rfind("button", 0) == 0) {
                e.what = "button";
                e.box = nodes[static_cast<size_t>(owner)].box;
                all.push_back(e);
            } else if (body.rfind("image ", 0) == 0) {
                const DumpBox& b = nodes[static_cast<size_t>(owner)].box;
                const size_t c = body.rfind(',');
                const float a = c == std::string::npos ? 0.0f : std::stof(body.substr(c + 1));
                if (a >= 0.5f && b.x <= 1 && b.y <= 1 && b.x + b.w >= screenW - 1 && b.y + b.h >= screenH - 1)
                    coverAt.push_back(all.size());
            }
            continue;
        }
        Node n;
        n.depth = depth;
        const size_t open = l.find(" [", indent);
        n.name = l.substr(indent, open == std::string::npos ? std::string::npos : open - indent);
        if (open != std::string::npos) ReadBox(l, open + 1, n.box);
        n.parent = -1;
        for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i)
            if (nodes[static_cast<size_t>(i)].depth < depth) {
                n.parent = i;
                break;
            }
        nodes.push_back(n);  // indices count within one canvas: compare them only there
    }
    DumpScreen s;
    const size_t first = coverAt.empty() ? 0 : coverAt.back();
    s.elements.assign(all.begin() + static_cast<long>(first), all.end());
    return s;
}

// One line per fault: "<path> <what> [x y w h] leaves the 800x600 screen" or
// "... overlaps <path> <what> [...]".
inline std::vector<std::string> LayoutFaults(const DumpScreen& s, float screenW, float screenH) {
    std::vector<std::string> out;
    auto show = [](const DumpElement& e) {
        char box[96];
        std::snprintf(box, sizeof box, " [%.0f %.0f %.0f %.0f]", e.box.x, e.box.y, e.box.w, e.box.h);
        return e.path + " " + e.what + box;
    };
    const float slack = 1.0f;
    for (const DumpElement& e : s.elements)
        if (e.box.x < -slack || e.box.y < -slack || e.box.x + e.box.w > screenW + slack ||
            e.box.y + e.box.h > screenH + slack)
            out.push_back(show(e) + " leaves the screen");
    for (const DumpElement& e : s.elements)
        if (e.lineHeight > 0 && e.box.h > e.own.h + 0.5f * e.lineHeight)
            out.push_back(show(e) + " needs more lines than its box holds");
    for (size_t i = 0; i < s.elements.size(); ++i)
        for (size_t j = i + 1; j < s.elements.size(); ++j) {
            const DumpElement &a = s.elements[i], &b = s.elements[j];
            // A label on its own button is meant to be there.
            auto inside = [](const DumpElement& x, const DumpElement& y) {
                return std::find(x.ancestors.begin(), x.ancestors.end(), y.node) != x.ancestors.end();
            };
            const bool sameCanvas = a.path.substr(0, a.path.find('/')) == b.path.substr(0, b.path.find('/'));
            if (sameCanvas && (inside(a, b) || inside(b, a))) continue;
            if (a.box.Overlaps(b.box, slack)) out.push_back(show(a) + " overlaps " + show(b));
        }
    return out;
}

}  // namespace testing_support
