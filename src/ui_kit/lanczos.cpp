#include "ui_kit/lanczos.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lapwire::ui {

namespace {

constexpr double LOBES = 3.0;
constexpr double PI = 3.14159265358979323846;

double sinc(double x)
{
    if (x == 0.0) {
        return 1.0;
    }
    const double px = PI * x;
    return std::sin(px) / px;
}

double lanczos3(double x)
{
    x = std::abs(x);
    return x < LOBES ? sinc(x) * sinc(x / LOBES) : 0.0;
}

// The source pixels and weights that make one destination pixel along one axis.
struct Contribution {
    int start = 0;
    std::vector<double> weights;
};

// Weights for resampling `from` pixels to `to` pixels. When shrinking, the filter is stretched by
// the reduction factor so that it also smooths (otherwise thin lines would alias away). At the
// edges the taps outside the image are dropped and the rest renormalised.
std::vector<Contribution> contributions(int from, int to)
{
    const double factor = static_cast<double>(to) / from;
    double scale = std::max(1.0 / factor, 1.0);
    double support = scale * LOBES;
    if (support < 0.5) {
        support = 0.5;
        scale = 1.0;
    }
    std::vector<Contribution> result(static_cast<std::size_t>(to));
    for (int x = 0; x < to; ++x) {
        // Pixel centres: destination x + 0.5 maps to source (x + 0.5) / factor.
        const double centre = (x + 0.5) / factor;
        const int start = static_cast<int>(std::max(centre - support + 0.5, 0.0));
        const int stop = static_cast<int>(std::min(centre + support + 0.5, static_cast<double>(from)));
        Contribution& c = result[static_cast<std::size_t>(x)];
        c.start = start;
        double density = 0.0;
        for (int n = start; n < stop; ++n) {
            const double w = lanczos3((n - centre + 0.5) / scale);
            c.weights.push_back(w);
            density += w;
        }
        if (density != 0.0 && density != 1.0) {
            for (double& w : c.weights) {
                w /= density;
            }
        }
    }
    return result;
}

// Straight-alpha pixels as floats in [0, 1], four channels each: r, g, b, a.
struct FloatImage {
    int width = 0;
    int height = 0;
    std::vector<double> px;
    double* at(int x, int y) { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const double* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// One pass along x (horizontal) or y. Colour is weighted by alpha, then divided by the summed
// alpha weight; alpha itself is filtered plainly.
FloatImage resample(const FloatImage& in, int out_w, int out_h, bool horizontal)
{
    FloatImage out{out_w, out_h, std::vector<double>(static_cast<std::size_t>(out_w) * out_h * 4)};
    const std::vector<Contribution> table =
        horizontal ? contributions(in.width, out_w) : contributions(in.height, out_h);
    for (int y = 0; y < out_h; ++y) {
        for (int x = 0; x < out_w; ++x) {
            const Contribution& c = table[static_cast<std::size_t>(horizontal ? x : y)];
            double r = 0, g = 0, b = 0, a = 0, alpha_weight = 0;
            for (std::size_t i = 0; i < c.weights.size(); ++i) {
                const int n = c.start + static_cast<int>(i);
                const double* p = horizontal ? in.at(n, y) : in.at(x, n);
                const double w = c.weights[i];
                const double wa = w * p[3];
                r += wa * p[0];
                g += wa * p[1];
                b += wa * p[2];
                a += wa;
                alpha_weight += wa;
            }
            // Near-zero total alpha: the colour does not matter, avoid dividing by noise.
            const double inv = std::abs(alpha_weight) < 1e-12 ? 0.0 : 1.0 / alpha_weight;
            double* o = out.at(x, y);
            o[0] = std::clamp(r * inv, 0.0, 1.0);
            o[1] = std::clamp(g * inv, 0.0, 1.0);
            o[2] = std::clamp(b * inv, 0.0, 1.0);
            o[3] = std::clamp(a, 0.0, 1.0);
        }
    }
    return out;
}

}  // namespace

QImage lanczos_resize(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty()) {
        return {};
    }
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    FloatImage image{src.width(), src.height(), {}};
    image.px.resize(static_cast<std::size_t>(src.width()) * src.height() * 4);
    for (int y = 0; y < src.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            double* p = image.at(x, y);
            p[0] = qRed(line[x]) / 255.0;
            p[1] = qGreen(line[x]) / 255.0;
            p[2] = qBlue(line[x]) / 255.0;
            p[3] = qAlpha(line[x]) / 255.0;
        }
    }

    // Filter first along the axis that grows more (or shrinks less), as ImageMagick does, so
    // that the two agree closely on the rounding of the intermediate image.
    const double x_factor = static_cast<double>(size.width()) / src.width();
    const double y_factor = static_cast<double>(size.height()) / src.height();
    FloatImage result;
    if (x_factor > y_factor) {
        result = resample(resample(image, size.width(), src.height(), true), size.width(), size.height(), false);
    } else {
        result = resample(resample(image, src.width(), size.height(), false), size.width(), size.height(), true);
    }

    // 8-bit values are cut, not rounded, and alpha is cut as opacity (1 - alpha), which is how
    // ImageMagick writes them; the two then agree to the level on almost every pixel. The tiny
    // epsilon keeps exact values (a 1:1 copy) from dropping a level through float error.
    QImage out(size, QImage::Format_ARGB32);
    const auto to_byte = [](double v) { return static_cast<int>(std::floor(v * 255.0 + 1e-9)); };
    const auto to_alpha = [](double v) { return 255 - static_cast<int>(std::floor((1.0 - v) * 255.0 + 1e-9)); };
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double* p = result.at(x, y);
            line[x] = qRgba(to_byte(p[0]), to_byte(p[1]), to_byte(p[2]), to_alpha(p[3]));
        }
    }
    return out;
}

}  // namespace lapwire::ui
