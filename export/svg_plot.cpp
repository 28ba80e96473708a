// SpectrumSvg: stems and a histogram on a logarithmic intensity axis, drawn as SVG.
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>

namespace ostrel {

namespace {

// Sizes are in SVG user units. The margins leave a plot area of 780 by 390 with its bottom at y =
// 420. The space below it holds the tick labels and the energy title, and legend rows are added
// from kHeight downwards.
constexpr double kWidth = 900.0;
constexpr double kHeight = 480.0;
constexpr double kLeft = 90.0;
constexpr double kRight = 30.0;
constexpr double kTop = 30.0;
constexpr double kBottom = 60.0;
constexpr int kMaxLinearTicks = 8;
constexpr int kMaxDecadeLabels = 8;
constexpr double kSmallestLinearRange = 1e-300;

// The gate for the logarithmic axis: log10 of 0 is minus infinity and that of a negative value is
// NaN, and either would end up as text in the SVG coordinates.
bool isPlottable(double value) {
    return std::isfinite(value) && value > 0.0;
}

// The format must take exactly one double, since nothing here checks it against the argument. A
// result longer than 63 characters is cut off.
std::string formatNumber(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string coordinate(double value) {
    return formatNumber("%.2f", value);
}

// The "nice numbers" step of Heckbert, "Nice numbers for graph labels", Graphics Gems (1990):
// 1, 2 or 5 times a power of ten, the smallest such step giving at most `maxTicks` intervals.
double niceStep(double span, int maxTicks) {
    // A span of 661.7 with 8 ticks gives a raw step of 82.7 and a magnitude of 10; 10, 20 and 50
    // are too small, so the step is 100. The span must be positive, or log10 has no finite result.
    const double raw = span / maxTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance accepts a step that falls short of the raw one only by rounding; without
        // it an exact 100 could be passed over for 200.
        if (factor * magnitude >= raw * (1.0 - 1e-12)) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

// floor(log10(value)), corrected where log10 rounds across a power of ten.
int decadeOf(double value) {
    // If log10(1000) came out just below 3, floor would give 2, and the second test would lift it
    // to 3 because 10^3 <= 1000. The value must be positive and finite, as the conversion to int
    // is undefined for an infinity or NaN.
    int decade = static_cast<int>(std::floor(std::log10(value)));
    if (std::pow(10.0, decade) > value) {
        --decade;
    } else if (std::pow(10.0, decade + 1) <= value) {
        ++decade;
    }
    return decade;
}

std::string decadeLabel(int decade) {
    // Decades -3 to 4 read as plain numbers, 0.001 to 10000; the others are put together as text,
    // such as 1e-7.
    if (decade >= -3 && decade <= 4) {
        return formatNumber("%g", std::pow(10.0, decade));
    }
    return "1e" + std::to_string(decade);
}

// Places values in the plot area.
class CFrame {
  public:
    CFrame(const SLinearAxis& x, const SDecadeAxis& y) : m_x(x), m_y(y) {}

    double x(double energy) const {
        return kLeft + (energy - m_x.m_low) / (m_x.m_high - m_x.m_low) * plotWidth();
    }
    double y(double intensity) const {
        const double span = m_y.m_highDecade - m_y.m_lowDecade;
        // SVG's y grows downwards, hence one minus the fraction: on an axis from decade 0 to 4 an
        // intensity of 100 lies at 30 + 390 * (1 - 2/4) = 225. Callers must filter with
        // isPlottable first.
        return kTop + plotHeight() * (1.0 - (std::log10(intensity) - m_y.m_lowDecade) / span);
    }
    double yDecade(int decade) const {
        const double span = m_y.m_highDecade - m_y.m_lowDecade;
        return kTop + plotHeight() * (1.0 - (decade - m_y.m_lowDecade) / span);
    }
    double bottom() const { return kTop + plotHeight(); }
    static double plotWidth() { return kWidth - kLeft - kRight; }
    static double plotHeight() { return kHeight - kTop - kBottom; }

  private:
    const SLinearAxis& m_x;
    const SDecadeAxis& m_y;
};

void drawAxes(std::ostream& svg, const CFrame& frame, const SLinearAxis& x, const SDecadeAxis& y,
              const std::string& unit) {
    svg << "<rect x=\"" << coordinate(kLeft) << "\" y=\"" << coordinate(kTop) << "\" width=\""
        << coordinate(CFrame::plotWidth()) << "\" height=\"" << coordinate(CFrame::plotHeight())
        << "\" fill=\"none\" stroke=\"#000\"/>\n";
    for (const SAxisTick& tick : x.m_ticks) {
        const std::string px = coordinate(frame.x(tick.m_value));
        svg << "<line x1=\"" << px << "\" y1=\"" << coordinate(frame.bottom()) << "\" x2=\"" << px
            << "\" y2=\"" << coordinate(frame.bottom() + 6) << "\" stroke=\"#000\"/>\n";
        svg << "<text class=\"tick\" x=\"" << px << "\" y=\"" << coordinate(frame.bottom() + 20)
            << "\" text-anchor=\"middle\">" << EscapeMarkup(tick.m_label) << "</text>\n";
    }
    for (const SAxisTick& tick : y.m_ticks) {
        const double py = frame.yDecade(static_cast<int>(std::lround(tick.m_value)));
        const double length = tick.m_label.empty() ? 3.0 : 6.0;
        svg << "<line x1=\"" << coordinate(kLeft - length) << "\" y1=\"" << coordinate(py)
            << "\" x2=\"" << coordinate(kLeft) << "\" y2=\"" << coordinate(py)
            << "\" stroke=\"#000\"/>\n";
        if (!tick.m_label.empty()) {
            svg << "<text class=\"tick\" x=\"" << coordinate(kLeft - 9) << "\" y=\""
                << coordinate(py + 4) << "\" text-anchor=\"end\">" << EscapeMarkup(tick.m_label)
                << "</text>\n";
        }
    }
    svg << "<text class=\"axis\" x=\"" << coordinate(kLeft + CFrame::plotWidth() / 2) << "\" y=\""
        << coordinate(kHeight - 15) << "\" text-anchor=\"middle\">Energy (keV)</text>\n";
    const double middle = kTop + CFrame::plotHeight() / 2;
    svg << "<text class=\"axis\" x=\"20\" y=\"" << coordinate(middle)
        << "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " << coordinate(middle)
        << ")\">Intensity (" << EscapeMarkup(unit) << ")</text>\n";
}

// The colours and classes of a spectrum's stems and histogram: the spectrum's own, and an
// overlay's (what leaves a source body) that stand apart from them and from the red labels.
struct SSeriesStyle {
    const char* m_stemClass;
    const char* m_stemColour;
    const char* m_binClass;
    const char* m_binFill;
    const char* m_binStroke;
};
constexpr SSeriesStyle kSpectrumStyle{"line", "#1f4e79", "brem", "#f4b183", "#c55a11"};
constexpr SSeriesStyle kOverlayStyle{"overlay-line", "#4d9221", "overlay-brem", "#b8e186",
                                     "#4d9221"};

void drawHistogram(std::ostream& svg, const CFrame& frame, const std::vector<SPlotBin>& bins,
                   const SSeriesStyle& style) {
    std::ostringstream path;
    for (const SPlotBin& bin : bins) {
        if (!isPlottable(bin.m_intensity) || !std::isfinite(bin.m_low) ||
            !std::isfinite(bin.m_high) || !(bin.m_high > bin.m_low)) {
            continue;
        }
        path << "M" << coordinate(frame.x(bin.m_low)) << " " << coordinate(frame.bottom()) << "V"
             << coordinate(frame.y(bin.m_intensity)) << "H" << coordinate(frame.x(bin.m_high))
             << "V" << coordinate(frame.bottom()) << "Z";
    }
    if (!path.str().empty()) {
        svg << "<path class=\"" << style.m_binClass << "\" d=\"" << path.str() << "\" fill=\""
            << style.m_binFill << "\" stroke=\"" << style.m_binStroke
            << "\" stroke-width=\"0.5\"/>\n";
    }
}

void drawStems(std::ostream& svg, const CFrame& frame, const std::vector<SPlotStem>& stems,
               const SSeriesStyle& style) {
    for (const SPlotStem& stem : stems) {
        if (!isPlottable(stem.m_intensity) || !std::isfinite(stem.m_energy)) {
            continue;
        }
        const std::string px = coordinate(frame.x(stem.m_energy));
        svg << "<line class=\"" << style.m_stemClass << "\" x1=\"" << px << "\" y1=\""
            << coordinate(frame.bottom()) << "\" x2=\"" << px << "\" y2=\""
            << coordinate(frame.y(stem.m_intensity)) << "\" stroke=\"" << style.m_stemColour
            << "\" stroke-width=\"1.5\"/>\n";
    }
}

// The band above the plot that holds the upright labels, the room one label takes across, and
// the row under the axes that states the floor.
constexpr double kLabelBand = 170.0;
constexpr double kLabelWidth = 13.0;
constexpr double kNoteRow = 18.0;

// The stems or bins at or above the floor's intensity.
template <typename Value>
std::vector<Value> aboveFloor(const std::vector<Value>& values, double lowest) {
    std::vector<Value> kept;
    for (const Value& value : values) {
        if (value.m_intensity >= lowest) {
            kept.push_back(value);
        }
    }
    return kept;
}

bool isPlottableStem(const SPlotStem& stem) {
    return isPlottable(stem.m_intensity) && std::isfinite(stem.m_energy);
}

// Each label stands upright above the plot, where SpreadApart put it, and a thin leader joins
// it to the top of its line, so that names of lines close in energy neither overlap each
// other nor cover the spectrum.
void drawLabels(std::ostream& svg, const CFrame& frame, const std::vector<SPlotLabel>& labels,
                double lowest) {
    std::vector<const SPlotLabel*> shown;
    for (const SPlotLabel& label : labels) {
        if (isPlottable(label.m_intensity) && std::isfinite(label.m_energy) &&
            label.m_intensity >= lowest) {
            shown.push_back(&label);
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [](const SPlotLabel* a, const SPlotLabel* b) {
        return a->m_energy < b->m_energy;
    });
    std::vector<double> wanted;
    for (const SPlotLabel* label : shown) {
        wanted.push_back(frame.x(label->m_energy) - kLabelWidth / 2);
    }
    const std::vector<double> placed = SpreadApart(wanted, kLabelWidth, 0.0, kWidth - kLabelWidth);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const double stemX = frame.x(shown[i]->m_energy);
        const double stemTop = frame.y(shown[i]->m_intensity);
        const double labelX = placed[i] + kLabelWidth / 2;
        const double baseline = kTop - 8;
        svg << "<polyline class=\"leader\" points=\"" << coordinate(stemX) << ","
            << coordinate(stemTop - 1) << " " << coordinate(stemX) << "," << coordinate(kTop) << " "
            << coordinate(labelX) << "," << coordinate(baseline + 4)
            << "\" fill=\"none\" stroke=\"#c00000\" stroke-width=\"0.5\"/>\n";
        svg << "<text class=\"label\" x=\"" << coordinate(labelX) << "\" y=\""
            << coordinate(baseline) << "\" transform=\"rotate(-90 " << coordinate(labelX) << " "
            << coordinate(baseline) << ")\" dy=\"0.35em\" font-size=\"10\" "
            << "fill=\"#c00000\">" << EscapeMarkup(shown[i]->m_text) << "</text>\n";
    }
}

// What the floor left out: the count and the share of the line intensity.
struct SLeftOutStems {
    std::size_t m_lines = 0;
    double m_intensity = 0.0;
    double m_lineTotal = 0.0;
};

SLeftOutStems leftOutBelow(const std::vector<SPlotStem>& stems, double lowest) {
    SLeftOutStems left;
    for (const SPlotStem& stem : stems) {
        if (!isPlottableStem(stem)) {
            continue;
        }
        left.m_lineTotal += stem.m_intensity;
        if (stem.m_intensity < lowest) {
            ++left.m_lines;
            left.m_intensity += stem.m_intensity;
        }
    }
    return left;
}

void drawFloorNote(std::ostream& svg, const SSpectrumPlot& plot, double reference, double lowest) {
    std::string note;
    if (!(plot.m_floor > 0.0) || !(reference > 0.0)) {
        note = "Every line and bin drawn.";
    } else {
        const SLeftOutStems left = leftOutBelow(plot.m_stems, lowest);
        note = "Drawn down to " + formatNumber("%g", plot.m_floor) + " of the strongest " +
               (plot.m_stems.empty() ? "bin" : "line") + " (" + formatNumber("%.3g", lowest) + " " +
               plot.m_intensityUnit + "); ";
        if (left.m_lines == 0) {
            note += "no line is weaker.";
        } else {
            note += std::to_string(left.m_lines) + " weaker line" + (left.m_lines == 1 ? "" : "s") +
                    ", " + formatNumber("%.3g", left.m_intensity / left.m_lineTotal) +
                    " of the line intensity, not drawn.";
        }
    }
    svg << "<text class=\"floor\" x=\"" << coordinate(kLeft) << "\" y=\"" << coordinate(kHeight + 6)
        << "\">" << EscapeMarkup(note) << "</text>\n";
}

// The row under the floor note: what the floor left out of the overlay's lines, counted
// as the spectrum's are.
void drawOverlayFloorNote(std::ostream& svg, const SPlotOverlay& overlay, double lowest) {
    const SLeftOutStems left = leftOutBelow(overlay.m_stems, lowest);
    std::string note = "Of the " + overlay.m_name + " lines, ";
    if (left.m_lines == 0) {
        note += "none is weaker.";
    } else {
        note += std::to_string(left.m_lines) + " weaker " + (left.m_lines == 1 ? "one" : "ones") +
                ", " + formatNumber("%.3g", left.m_intensity / left.m_lineTotal) +
                " of their intensity, " + (left.m_lines == 1 ? "is" : "are") + " not drawn.";
    }
    svg << "<text class=\"floor overlay-floor\" x=\"" << coordinate(kLeft) << "\" y=\""
        << coordinate(kHeight + 6 + kNoteRow) << "\">" << EscapeMarkup(note) << "</text>\n";
}

// The legend, in the given row under the axes: for each spectrum a stem and a bin of its
// colours, and its name.
void drawLegend(std::ostream& svg, const std::string& spectrum, const SPlotOverlay& overlay,
                int row) {
    constexpr double kEntryWidth = 260.0;
    const double baseline = kHeight + 6 + row * kNoteRow;
    const std::pair<const SSeriesStyle*, const std::string*> entries[] = {
        {&kSpectrumStyle, &spectrum}, {&kOverlayStyle, &overlay.m_name}};
    svg << "<g class=\"legend\">\n";
    double x = kLeft;
    for (const auto& [style, name] : entries) {
        svg << "<rect x=\"" << coordinate(x) << "\" y=\"" << coordinate(baseline - 10)
            << "\" width=\"12\" height=\"12\" fill=\"" << style->m_binFill << "\" stroke=\""
            << style->m_binStroke << "\" stroke-width=\"0.5\"/>\n";
        svg << "<line x1=\"" << coordinate(x + 6) << "\" y1=\"" << coordinate(baseline + 2)
            << "\" x2=\"" << coordinate(x + 6) << "\" y2=\"" << coordinate(baseline - 10)
            << "\" stroke=\"" << style->m_stemColour << "\" stroke-width=\"1.5\"/>\n";
        svg << "<text class=\"legend-name\" x=\"" << coordinate(x + 18) << "\" y=\""
            << coordinate(baseline) << "\">" << EscapeMarkup(*name) << "</text>\n";
        x += kEntryWidth;
    }
    svg << "</g>\n";
}

// U+FFFD REPLACEMENT CHARACTER in UTF-8, written for each ill-formed sequence.
constexpr const char* kReplacementCharacter = "\xef\xbf\xbd";

// The bounds of the byte after a lead byte of UTF-8, and how many bytes its sequence has
// (Unicode, table 3-7 "Well-Formed UTF-8 Byte Sequences"); a length of 0 for a byte that
// starts none (a continuation byte, C0, C1, F5 to FF).
struct SSequenceShape {
    std::size_t m_length;
    unsigned char m_secondLow;
    unsigned char m_secondHigh;
};

SSequenceShape shapeOf(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        return {2, 0x80, 0xbf};
    }
    if (lead == 0xe0) {
        return {3, 0xa0, 0xbf};
    }
    if (lead == 0xed) {
        return {3, 0x80, 0x9f};  // no surrogates
    }
    if (lead >= 0xe1 && lead <= 0xef) {
        return {3, 0x80, 0xbf};
    }
    if (lead == 0xf0) {
        return {4, 0x90, 0xbf};
    }
    if (lead >= 0xf1 && lead <= 0xf3) {
        return {4, 0x80, 0xbf};
    }
    if (lead == 0xf4) {
        return {4, 0x80, 0x8f};  // nothing above U+10FFFF
    }
    return {0, 0, 0};
}

// How many bytes from `start` fit the sequence its lead byte opens: the whole length for a
// well-formed sequence, fewer where it breaks off.
std::size_t fittingBytes(const std::string& text, std::size_t start, const SSequenceShape& shape) {
    std::size_t count = 1;
    while (count < shape.m_length && start + count < text.size()) {
        const auto byte = static_cast<unsigned char>(text[start + count]);
        const unsigned char low = count == 1 ? shape.m_secondLow : 0x80;
        const unsigned char high = count == 1 ? shape.m_secondHigh : 0xbf;
        if (byte < low || byte > high) {
            break;
        }
        ++count;
    }
    return count;
}

// The length of the well-formed UTF-8 sequence at `start`, or 0 when it is ill-formed.
std::size_t wellFormedSequenceLength(const std::string& text, std::size_t start) {
    const SSequenceShape shape = shapeOf(static_cast<unsigned char>(text[start]));
    if (shape.m_length == 0) {
        return 0;
    }
    return fittingBytes(text, start, shape) == shape.m_length ? shape.m_length : 0;
}

// The maximal subpart of an ill-formed sequence, replaced by one U+FFFD (the practice Unicode
// recommends, section 3.9): a lead byte with the continuation bytes that fit it, else one byte.
std::size_t illFormedSubpartLength(const std::string& text, std::size_t start) {
    const SSequenceShape shape = shapeOf(static_cast<unsigned char>(text[start]));
    return shape.m_length == 0 ? 1 : fittingBytes(text, start, shape);
}

}  // namespace

SLinearAxis EnergyAxis(double largest) {
    SLinearAxis axis;
    if (!isPlottable(largest)) {
        largest = 1.0;
    }
    // Tick steps of a far smaller range would underflow to 0.
    largest = std::max(largest, kSmallestLinearRange);
    const double step = niceStep(largest, kMaxLinearTicks);
    const int intervals = std::max(1, static_cast<int>(std::ceil(largest / step * (1.0 - 1e-12))));
    axis.m_low = 0.0;
    axis.m_high = intervals * step;
    if (!std::isfinite(axis.m_high)) {
        axis.m_high = largest;  // the next tick would pass the largest double
    }
    for (int i = 0; i <= intervals && i * step <= axis.m_high; ++i) {
        const double value = i * step;
        axis.m_ticks.push_back({value, formatNumber("%g", value)});
    }
    return axis;
}

SDecadeAxis IntensityAxis(double smallest, double largest) {
    SDecadeAxis axis;
    if (!isPlottable(smallest) || !isPlottable(largest) || largest < smallest) {
        axis.m_lowDecade = 0;
        axis.m_highDecade = 1;
    } else {
        axis.m_lowDecade = decadeOf(smallest);
        // A smallest value exactly on a decade would sit on the axis; go one decade lower.
        if (std::pow(10.0, axis.m_lowDecade) == smallest) {
            --axis.m_lowDecade;
        }
        axis.m_highDecade = decadeOf(largest);
        if (std::pow(10.0, axis.m_highDecade) < largest) {
            ++axis.m_highDecade;
        }
        axis.m_highDecade = std::max(axis.m_highDecade, axis.m_lowDecade + 1);
    }
    const int span = axis.m_highDecade - axis.m_lowDecade;
    const int every = (span + kMaxDecadeLabels - 1) / kMaxDecadeLabels;
    for (int decade = axis.m_lowDecade; decade <= axis.m_highDecade; ++decade) {
        // Labels fall on multiples of the label spacing, so 1e-20 ... 1e15 reads in fives.
        const bool labelled = ((decade % every) + every) % every == 0;
        axis.m_ticks.push_back(
            {static_cast<double>(decade), labelled ? decadeLabel(decade) : std::string()});
    }
    return axis;
}

double PlotReference(const SSpectrumPlot& plot) {
    double strongest = 0.0;
    for (const SPlotStem& stem : plot.m_stems) {
        if (isPlottableStem(stem)) {
            strongest = std::max(strongest, stem.m_intensity);
        }
    }
    if (strongest > 0.0) {
        return strongest;
    }
    for (const SPlotBin& bin : plot.m_bins) {
        if (isPlottable(bin.m_intensity) && std::isfinite(bin.m_high)) {
            strongest = std::max(strongest, bin.m_intensity);
        }
    }
    return strongest;
}

std::vector<std::size_t> StemsToLabel(const SSpectrumPlot& plot, int regions, int strongest,
                                      double labelFloor) {
    const double lowest = PlotReference(plot) * std::max({plot.m_floor, labelFloor, 0.0});
    std::vector<std::size_t> drawn;
    double largestEnergy = 0.0;
    for (std::size_t i = 0; i < plot.m_stems.size(); ++i) {
        const SPlotStem& stem = plot.m_stems[i];
        if (isPlottableStem(stem) && stem.m_intensity >= lowest) {
            drawn.push_back(i);
            largestEnergy = std::max(largestEnergy, stem.m_energy);
        }
    }
    std::vector<std::size_t> chosen;
    if (drawn.empty()) {
        return chosen;
    }
    const double regionWidth = EnergyAxis(largestEnergy).m_high / std::max(regions, 1);
    std::map<long, std::size_t> strongestOfRegion;
    for (const std::size_t i : drawn) {
        const long region = static_cast<long>(std::floor(plot.m_stems[i].m_energy / regionWidth));
        const auto found = strongestOfRegion.find(region);
        if (found == strongestOfRegion.end() ||
            plot.m_stems[i].m_intensity > plot.m_stems[found->second].m_intensity) {
            strongestOfRegion[region] = i;
        }
    }
    for (const auto& entry : strongestOfRegion) {
        chosen.push_back(entry.second);
    }
    std::stable_sort(drawn.begin(), drawn.end(), [&plot](std::size_t a, std::size_t b) {
        return plot.m_stems[a].m_intensity > plot.m_stems[b].m_intensity;
    });
    const std::size_t overall =
        std::min(drawn.size(), static_cast<std::size_t>(std::max(0, strongest)));
    chosen.insert(chosen.end(), drawn.begin(), drawn.begin() + static_cast<long>(overall));
    std::sort(chosen.begin(), chosen.end(), [&plot](std::size_t a, std::size_t b) {
        return plot.m_stems[a].m_energy < plot.m_stems[b].m_energy;
    });
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

std::vector<double> SpreadApart(const std::vector<double>& wanted, double width, double low,
                                double high) {
    std::vector<double> placed(wanted);
    if (placed.empty()) {
        return placed;
    }
    // Push right past each left neighbour, then back left from the upper end, then right
    // again from the lower end: each box ends as close to where it was wanted as its
    // neighbours allow.
    placed.front() = std::max(placed.front(), low);
    for (std::size_t i = 1; i < placed.size(); ++i) {
        placed[i] = std::max({placed[i], placed[i - 1] + width, low});
    }
    placed.back() = std::min(placed.back(), high);
    for (std::size_t i = placed.size() - 1; i > 0; --i) {
        placed[i - 1] = std::min(placed[i - 1], placed[i] - width);
    }
    placed.front() = std::max(placed.front(), low);
    for (std::size_t i = 1; i < placed.size(); ++i) {
        placed[i] = std::max(placed[i], placed[i - 1] + width);
    }
    return placed;
}

std::string SpectrumSvg(const SSpectrumPlot& plot) {
    const double reference = PlotReference(plot);
    const double lowest = reference * std::max(plot.m_floor, 0.0);
    double largestEnergy = 0.0;
    double smallest = std::numeric_limits<double>::infinity();
    double largest = 0.0;
    auto take = [&](double energy, double intensity) {
        if (!isPlottable(intensity) || !std::isfinite(energy) || intensity < lowest) {
            return;
        }
        largestEnergy = std::max(largestEnergy, energy);
        smallest = std::min(smallest, intensity);
        largest = std::max(largest, intensity);
    };
    for (const SPlotStem& stem : plot.m_stems) {
        take(stem.m_energy, stem.m_intensity);
    }
    for (const SPlotBin& bin : plot.m_bins) {
        take(bin.m_high, bin.m_intensity);
    }
    const SPlotOverlay* overlay = plot.m_overlay ? &*plot.m_overlay : nullptr;
    if (overlay != nullptr) {
        for (const SPlotStem& stem : overlay->m_stems) {
            take(stem.m_energy, stem.m_intensity);
        }
        for (const SPlotBin& bin : overlay->m_bins) {
            take(bin.m_high, bin.m_intensity);
        }
    }
    const SLinearAxis x = EnergyAxis(largestEnergy);
    const SDecadeAxis y = IntensityAxis(smallest, largest);
    const CFrame frame(x, y);
    // Under the axes the floor note, and with an overlay what the floor left out of it (where
    // a floor was drawn to) and the legend.
    const bool overlayNote = overlay != nullptr && plot.m_floor > 0.0 && reference > 0.0;
    const int noteRows = 1 + (overlayNote ? 1 : 0) + (overlay != nullptr ? 1 : 0);
    const double height = kLabelBand + kHeight + kNoteRow * noteRows;

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << height << "\" viewBox=\"0 0 " << kWidth << " " << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg << "<title>Gamma-ray spectrum"
        << (overlay != nullptr
                ? ": " + EscapeMarkup(plot.m_name) + " and " + EscapeMarkup(overlay->m_name)
                : std::string())
        << "</title>\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    svg << "<g transform=\"translate(0 " << kLabelBand << ")\">\n";
    // The overlay's values lie below the spectrum's (what leaves a body is a part of what it
    // emits): drawn over them, each stem and bin shows both.
    drawHistogram(svg, frame, aboveFloor(plot.m_bins, lowest), kSpectrumStyle);
    if (overlay != nullptr) {
        drawHistogram(svg, frame, aboveFloor(overlay->m_bins, lowest), kOverlayStyle);
    }
    drawStems(svg, frame, aboveFloor(plot.m_stems, lowest), kSpectrumStyle);
    if (overlay != nullptr) {
        drawStems(svg, frame, aboveFloor(overlay->m_stems, lowest), kOverlayStyle);
    }
    drawLabels(svg, frame, plot.m_labels, lowest);
    drawAxes(svg, frame, x, y, plot.m_intensityUnit);
    drawFloorNote(svg, plot, reference, lowest);
    if (overlayNote) {
        drawOverlayFloorNote(svg, *overlay, lowest);
    }
    if (overlay != nullptr) {
        drawLegend(svg, plot.m_name, *overlay, noteRows - 1);
    }
    if (largest == 0.0) {
        svg << "<text x=\"" << coordinate(kLeft + CFrame::plotWidth() / 2) << "\" y=\""
            << coordinate(kTop + CFrame::plotHeight() / 2)
            << "\" text-anchor=\"middle\">No photons in the source</text>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

std::string EscapeMarkup(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = wellFormedSequenceLength(text, i);
        if (length == 0) {
            escaped += kReplacementCharacter;
            i += illFormedSubpartLength(text, i);
            continue;
        }
        if (length > 1) {
            escaped.append(text, i, length);
            i += length;
            continue;
        }
        switch (text[i]) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += text[i];
        }
        ++i;
    }
    return escaped;
}

}  // namespace ostrel
