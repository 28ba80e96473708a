// SpectrumSvg: an inline SVG picture of a gamma-ray spectrum, with its axis ticks.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

struct AxisTick {
    double m_value = 0.0;
    std::string m_label;  // empty for a tick drawn without a label
};

// A linear axis from m_low to m_high with its ticks.
struct LinearAxis {
    double m_low = 0.0;
    double m_high = 1.0;
    std::vector<AxisTick> m_ticks;
};

// A logarithmic axis from 10^m_lowDecade to 10^m_highDecade with a tick at every decade.
struct DecadeAxis {
    int m_lowDecade = 0;
    int m_highDecade = 1;
    std::vector<AxisTick> m_ticks;
};

// An axis from 0 to at least `largest`, ending on a tick, with ticks at 1, 2 or 5 times a power
// of ten; [0, 1] when `largest` is not a positive finite number.
LinearAxis EnergyAxis(double largest);

// The decades around the positive values from `smallest` to `largest`: the lowest decade lies
// below `smallest` (so the smallest stem is seen) and the highest at or above `largest`; at
// most about eight decades are labelled, the others ticked. [1, 10] without positive values.
DecadeAxis IntensityAxis(double smallest, double largest);

struct PlotStem {
    double m_energy = 0.0;  // keV
    double m_intensity = 0.0;
};

struct PlotBin {
    double m_low = 0.0;  // keV
    double m_high = 0.0;
    double m_intensity = 0.0;
};

struct PlotLabel {
    double m_energy = 0.0;
    double m_intensity = 0.0;
    std::string m_text;
};

struct SpectrumPlot {
    std::vector<PlotStem> m_stems;  // the lines
    std::vector<PlotBin> m_bins;    // the bremsstrahlung
    std::vector<PlotLabel> m_labels;
    std::string m_intensityUnit = "photons/s/g";
};

// The spectrum as a self-contained <svg> element: lines as stems and the bins as a histogram on
// a logarithmic intensity axis against energy in keV. Values that are not positive and finite
// cannot be placed on the axis and are left out.
std::string SpectrumSvg(const SpectrumPlot& plot);

// Text with &, <, >, " and ' written as character references, for HTML and SVG, and each
// ill-formed UTF-8 sequence (a stray byte of a problem text) as U+FFFD, so the page is UTF-8.
std::string EscapeMarkup(const std::string& text);

}  // namespace ostrel
