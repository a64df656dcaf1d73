/*
 * Builds SVG markup as text in string streams and hands it back; WriteFile is the one function
 * that touches the disk. The chart functions share one path: find the largest value, round it up
 * with NiceMax, start the element with Open, scale each value into the Frame's plot area and
 * append the closing tag. Open leaves the element unclosed, so its caller must add "</svg>". SVG's
 * y grows downward, so y0 is the base of the plot, y1 its top, and a value's height is subtracted
 * from y0.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace report::svg {

// The format must take exactly one double. Text longer than 63 characters is cut, not overrun.
std::string Fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string Clock(double seconds) {
    char buf[32];
    // Rounds before splitting into minutes and seconds: 59.6 becomes 60 and prints "1:00", where
    // rounding the seconds alone would give "0:60".
    const long s = std::lround(seconds);
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// Apply it once to raw text: a second pass would turn "&lt;" into "&amp;lt;". Single quotes pass
// through, so attributes must be written in double quotes, as they are here.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

double NiceMax(double v) {
    // Callers divide by the result, so an empty or all-zero chart needs a positive maximum.
    if (v <= 0) return 1;
    // The power of ten at or below v. For 37 it is 10, and the steps 10, 20, 25, 50 stop at 50;
    // for 0.3 it is 0.1 and the result is 0.5.
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (v <= m * p) return m * p;
    // Catches the case where rounding in log10 or pow leaves p slightly too small, so that even 10
    // * p falls short of v.
    return 10 * p;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    out << text;
    // Flushed before the check, because text still in the buffer could fail later in the
    // destructor, which reports nothing.
    out.flush();
    if (!out) throw std::runtime_error("cannot write '" + path + "'");
}

std::string Open(const Frame& f, const std::string& title) {
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << f.w << " " << f.h << "\" width=\"" << f.w
      << "\" height=\"" << f.h << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
      << "<text x=\"" << f.w / 2 << "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">"
      << Escape(title) << "</text>\n";
    return s.str();
}

// `steps` must be above 0, as it divides; it gives steps + 1 lines. With max 100 and 4 steps the
// labels are 0, 25, 50, 75 and 100.
std::string YAxis(const Frame& f, double max, int steps, const std::string& unit) {
    std::ostringstream s;
    for (int i = 0; i <= steps; ++i) {
        const double v = max * i / steps;
        const double y = f.y0() - (f.y0() - f.y1()) * i / steps;
        s << "<line x1=\"" << f.x0() << "\" x2=\"" << f.x1() << "\" y1=\"" << y << "\" y2=\"" << y
          << "\" stroke=\"#e3e3e3\"/>\n<text x=\"" << f.x0() - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">"
          << Fmt(max >= 10 ? "%.0f" : "%.1f", v) << unit << "</text>\n";
    }
    // Drawn after the gridlines so that the darker base line covers the pale one at 0.
    s << "<line x1=\"" << f.x0() << "\" x2=\"" << f.x1() << "\" y1=\"" << f.y0() << "\" y2=\"" << f.y0()
      << "\" stroke=\"#888\"/>\n";
    return s.str();
}

std::string XLabel(const Frame& f, const std::string& label) {
    std::ostringstream s;
    s << "<text x=\"" << (f.x0() + f.x1()) / 2 << "\" y=\"" << f.h - 8 << "\" text-anchor=\"middle\">" << Escape(label)
      << "</text>\n";
    return s.str();
}

std::string HorizontalBars(const std::string& title, const std::vector<std::pair<std::string, double>>& rows,
                           const std::string& colour) {
    Frame f;
    f.left = 170;
    f.right = 90;
    f.bottom = 12;
    const double row = 26;
    // The height follows the rows: 5 rows give 28 + 12 + 26 * 5 = 170. An empty list keeps the
    // room of one row for the word "none".
    f.h = f.top + f.bottom + row * static_cast<double>(std::max<size_t>(1, rows.size()));
    double most = 0;
    for (const auto& r : rows) most = std::max(most, r.second);
    const double top = NiceMax(most);
    std::ostringstream s;
    s << Open(f, title);
    if (rows.empty())
        s << "<text x=\"" << f.w / 2 << "\" y=\"" << f.top + 18 << "\" text-anchor=\"middle\">none</text>\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const double y = f.top + row * static_cast<double>(i);
        // The plot is 760 - 170 - 90 = 500 wide, so 30 under a maximum of 50 gives a bar of 300. A
        // negative value gets width 0, since SVG allows no negative width, but its number is still
        // printed.
        const double w = (f.x1() - f.x0()) * std::max(0.0, rows[i].second) / top;
        s << "<text x=\"" << f.x0() - 8 << "\" y=\"" << y + 17 << "\" text-anchor=\"end\">" << Escape(rows[i].first)
          << "</text>\n<rect x=\"" << f.x0() << "\" y=\"" << y + 4 << "\" width=\"" << w << "\" height=\"" << row - 8
          << "\" fill=\"" << colour << "\"><title>" << Escape(rows[i].first) << ": " << Fmt("%.0f", rows[i].second)
          << "</title></rect>\n<text x=\"" << f.x0() + w + 6 << "\" y=\"" << y + 17 << "\">"
          << Fmt("%.0f", rows[i].second) << "</text>\n";
    }
    s << "</svg>\n";
    return s.str();
}

std::string Columns(const std::string& title, const std::vector<std::pair<std::string, double>>& columns,
                    const std::string& colour, const std::string& xLabel) {
    Frame f;
    double most = 0;
    for (const auto& c : columns) most = std::max(most, c.second);
    const double ymax = NiceMax(most);
    std::ostringstream s;
    s << Open(f, title) << YAxis(f, ymax, 4, "");
    // At least 1, so that an empty chart does not divide by zero below.
    const size_t n = std::max<size_t>(1, columns.size());
    const double slot = (f.x1() - f.x0()) / static_cast<double>(n);
    for (size_t i = 0; i < columns.size(); ++i) {
        const double hgt = (f.y0() - f.y1()) * std::max(0.0, columns[i].second) / ymax;
        // The centre of the slot. With 10 columns a slot is 688 / 10 = 68.8 wide and the first
        // centre lies at 56 + 34.4 = 90.4; the bar fills 70% of the slot around it.
        const double cx = f.x0() + slot * (static_cast<double>(i) + 0.5);
        s << "<rect x=\"" << cx - slot * 0.35 << "\" y=\"" << f.y0() - hgt << "\" width=\"" << slot * 0.7
          << "\" height=\"" << hgt << "\" fill=\"" << colour << "\"><title>" << Escape(columns[i].first) << ": "
          << Fmt("%.1f", columns[i].second) << "</title></rect>\n";
        if (n <= 40 || i % 5 == 0)
            s << "<text x=\"" << cx << "\" y=\"" << f.y0() + 14 << "\" text-anchor=\"middle\" font-size=\"10\">"
              << Escape(columns[i].first) << "</text>\n";
    }
    s << XLabel(f, xLabel) << "</svg>\n";
    return s.str();
}

std::string Lines(const std::string& title, const std::vector<Series>& series,
                  const std::vector<std::pair<double, std::string>>& marks, double seconds) {
    Frame f;
    f.top = 44;  // room for the legend under the title
    // Starts at 1, so series that stay below 1 are drawn on a 0..1 axis.
    double most = 1;
    for (const Series& l : series)
        for (const auto& p : l.points) most = std::max(most, p.second);
    const double ymax = NiceMax(most);
    // At least one second, because x() divides by it.
    const double span = std::max(1.0, seconds);
    // Times outside the run are held at the plot's edges. In a 600 second run, 150 lands at 56 +
    // 688 * 0.25 = 228.
    auto x = [&](double t) { return f.x0() + (f.x1() - f.x0()) * std::clamp(t / span, 0.0, 1.0); };
    auto y = [&](double v) { return f.y0() - (f.y0() - f.y1()) * v / ymax; };
    std::ostringstream s;
    s << Open(f, title) << YAxis(f, ymax, 4, "");
    // Marks come before the series so that the lines are painted over them.
    for (const auto& [t, label] : marks)
        s << "<line x1=\"" << x(t) << "\" x2=\"" << x(t) << "\" y1=\"" << f.y0() << "\" y2=\"" << f.y1()
          << "\" stroke=\"#b08900\" stroke-dasharray=\"3,3\"><title>" << Escape(label) << " at " << Clock(t)
          << "</title></line>\n";
    double legend = f.x0();
    for (const Series& l : series) {
        s << "<polyline fill=\"none\" stroke=\"" << l.colour << "\" stroke-width=\"1.5\" points=\"";
        for (const auto& [t, v] : l.points) s << x(t) << ',' << y(v) << ' ';
        s << "\"/>\n<rect x=\"" << legend << "\" y=\"" << f.y1() - 14 << "\" width=\"10\" height=\"10\" fill=\""
          << l.colour << "\"/><text x=\"" << legend + 14 << "\" y=\"" << f.y1() - 5 << "\">" << Escape(l.name)
          << "</text>\n";
        // A fixed step whatever the name's length, so series names must be short.
        legend += 110;
    }
    for (int i = 0; i <= 4; ++i)
        s << "<text x=\"" << f.x0() + (f.x1() - f.x0()) * i / 4 << "\" y=\"" << f.y0() + 14
          << "\" text-anchor=\"middle\">" << Clock(span * i / 4) << "</text>\n";
    s << XLabel(f, "the run's play clock") << "</svg>\n";
    return s.str();
}

}  // namespace report::svg
