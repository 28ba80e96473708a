// SpectrumSvg: an inline SVG picture of a gamma-ray spectrum, with its axis ticks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct SAxisTick {
    double m_value = 0.0;
    std::string m_label;  // empty for a tick drawn without a label
};

// A linear axis from m_low to m_high with its ticks.
struct SLinearAxis {
    double m_low = 0.0;
    double m_high = 1.0;
    std::vector<SAxisTick> m_ticks;
};

// A logarithmic axis from 10^m_lowDecade to 10^m_highDecade with a tick at every decade.
struct SDecadeAxis {
    int m_lowDecade = 0;
    int m_highDecade = 1;
    std::vector<SAxisTick> m_ticks;
};

// An axis from 0 to at least `largest`, ending on a tick, with ticks at 1, 2 or 5 times a power
// of ten; [0, 1] when `largest` is not a positive finite number.
SLinearAxis EnergyAxis(double largest);

// The decades around the positive values from `smallest` to `largest`: the lowest decade lies
// below `smallest` (so the smallest stem is seen) and the highest at or above `largest`; at
// most about eight decades are labelled, the others ticked. [1, 10] without positive values.
SDecadeAxis IntensityAxis(double smallest, double largest);

struct SPlotStem {
    double m_energy = 0.0;  // keV
    double m_intensity = 0.0;
};

struct SPlotBin {
    double m_low = 0.0;  // keV
    double m_high = 0.0;
    double m_intensity = 0.0;
};

struct SPlotLabel {
    double m_energy = 0.0;
    double m_intensity = 0.0;
    std::string m_text;
};

// How far below its strongest line a picture of a spectrum reaches by default: eight decades
// keep every line an analyst looks for and drop the wall of weak fission-product lines.
constexpr double kDefaultPlotFloor = 1e-8;

// A second spectrum drawn in the same axes as the first and over it, in colours of its own
// (what leaves a source body over what the material emits); a legend under the axes names
// the two.
struct SPlotOverlay {
    std::vector<SPlotStem> m_stems;
    std::vector<SPlotBin> m_bins;
    std::string m_name;  // in the legend and the note of what the floor left out
};

struct SSpectrumPlot {
    std::vector<SPlotStem> m_stems;  // the lines
    std::vector<SPlotBin> m_bins;    // the bremsstrahlung
    std::vector<SPlotLabel> m_labels;
    std::string m_intensityUnit = "photons/s/g";
    // Lines and bins weaker than this fraction of the strongest line (of the strongest bin
    // without lines) are not drawn; 0 draws them all. An overlay's lines and bins are drawn down
    // to the same intensity.
    double m_floor = kDefaultPlotFloor;
    std::string m_name;  // the legend's name of this spectrum, drawn only with an overlay
    std::optional<SPlotOverlay> m_overlay;
};

// The strongest intensity the floor of a picture counts from: that of the strongest line, of
// the strongest bin where there is no line; 0 when nothing is plottable.
double PlotReference(const SSpectrumPlot& plot);

// The stems worth a label: in each of `regions` equal parts of the energy axis the strongest
// stem of at least `labelFloor` times the strongest line, and the `strongest` strongest stems
// overall; indices into plot.m_stems, ascending energy, each once. Labelling by region names the
// lines an analyst looks for across the spectrum (Pa-234m's 1001 keV beside uranium's X-rays).
std::vector<std::size_t> StemsToLabel(const SSpectrumPlot& plot, int regions, int strongest,
                                      double labelFloor);

// Left edges for boxes of `width` wanted at `wanted` (ascending), moved apart as little as
// needed so that no two overlap, inside [low, high] where the range holds them all.
std::vector<double> SpreadApart(const std::vector<double>& wanted, double width, double low,
                                double high);

// The spectrum as a self-contained <svg> element: lines as stems and the bins as a histogram on
// a logarithmic intensity axis against energy in keV, down to the plot's floor (stated under
// the axes with what it left out). Labels stand upright in a band above the plot, spread so
// that none overlaps another, each joined to its line. Values that are not positive and finite
// cannot be placed on the axis and are left out. An overlay is drawn over the spectrum on the
// same axes and floor, and under the axes go what the floor left out of it and a legend naming
// both.
std::string SpectrumSvg(const SSpectrumPlot& plot);

// Text with &, <, >, " and ' written as character references, for HTML and SVG, and each
// ill-formed UTF-8 sequence (a stray byte of a problem text) as U+FFFD, so the page is UTF-8.
std::string EscapeMarkup(const std::string& text);

}  // namespace ostrel
