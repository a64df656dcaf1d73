#pragma once
// Charts as inline SVG for the HTML reports (the sim's balance report, a replay's
// run report): the frame, axes and labels they share, and the bar and line charts
// of one run. Each chart is a complete <svg> element; every text is escaped.
#include <string>
#include <utility>
#include <vector>

namespace report::svg {

// printf of one number ("%.1f").
std::string Fmt(const char* format, double v);
// "m:ss" of whole seconds.
std::string Clock(double seconds);
// Text safe inside an element or an attribute.
std::string Escape(const std::string& s);
// The smallest of 1, 2, 2.5, 5 and 10 times a power of ten at or above `v` (1 for 0).
double NiceMax(double v);
// Writes the file whole; throws std::runtime_error naming it when it cannot.
void WriteFile(const std::string& path, const std::string& text);

// A chart's area: the plot inside the margins.
struct Frame {
    double w = 760, h = 300, left = 56, right = 16, top = 28, bottom = 44;
    double x0() const { return left; }
    double x1() const { return w - right; }
    double y0() const { return h - bottom; }
    double y1() const { return top; }
};

// <svg> with a white ground and the title on top.
std::string Open(const Frame& f, const std::string& title);
// Gridlines and labels for y from 0 to `max` in `steps`, and the base line.
std::string YAxis(const Frame& f, double max, int steps, const std::string& unit);
// The x axis' name under the plot.
std::string XLabel(const Frame& f, const std::string& label);

// One horizontal bar a row, its label on the left and its value at its end.
std::string HorizontalBars(const std::string& title, const std::vector<std::pair<std::string, double>>& rows,
                           const std::string& colour);
// One column a slot, labelled under it (every label when there are 40 or fewer).
std::string Columns(const std::string& title, const std::vector<std::pair<std::string, double>>& columns,
                    const std::string& colour, const std::string& xLabel);

struct Series {
    std::string name;
    std::string colour;
    std::vector<std::pair<double, double>> points;  // (seconds, value), in time order
};
// Lines over the run's clock, a legend, and a dashed mark (with its label) at each
// of `marks` (seconds, label).
std::string Lines(const std::string& title, const std::vector<Series>& series,
                  const std::vector<std::pair<double, std::string>>& marks, double seconds);

}  // namespace report::svg
