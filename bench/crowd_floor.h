#pragma once
// The floor of a crowd frame: what the game's walkers do each physics step, done over
// arrays with nothing else: each one steers at the hero and stops short of it, a grid
// (counting sort by cell) keeps neighbours apart, and the positions are integrated. The
// same clock, frame time, step and map size as `tarnwick sim --stress`, so the game's
// mean frame over this one tells how far the engine is from the floor.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

struct FloorResult {
    double meanMs = 0.0;
    float checksum = 0.0f;  // keeps the work from being optimised away
};

inline double FloorThreadCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

class CrowdFloor {
public:
    // The stress walker: radius 0.4, 2.8 m/s, stops 1.1 m from the hero; spread 6–26 m
    // round it as the stress run spawns them.
    static constexpr float kRadius = 0.4f, kSpeed = 2.8f, kStop = 1.1f;
    static constexpr float kHalfMap = 40.0f;

    explicit CrowdFloor(int n) : n_(static_cast<size_t>(n)) {
        x_.resize(n_);
        z_.resize(n_);
        vx_.resize(n_);
        vz_.resize(n_);
        order_.resize(n_);
        cellOf_.resize(n_);
        uint32_t s = 12345u;
        auto next = [&s] {
            s = s * 1664525u + 1013904223u;
            return static_cast<float>(s >> 8) / 16777216.0f;
        };
        for (size_t i = 0; i < n_; ++i) {
            const float a = next() * 6.2831853f, r = 6.0f + 20.0f * next();
            x_[i] = std::cos(a) * r;
            z_[i] = std::sin(a) * r;
        }
        cells_ = static_cast<int>(std::ceil(2.0f * kHalfMap / kCell));
        start_.assign(static_cast<size_t>(cells_ * cells_ + 1), 0);
    }

    // `seconds` of frames of `frameTime`, physics steps of `step` as the game takes them.
    FloorResult Run(double seconds, float frameTime, float step) {
        FloorResult r;
        double sum = 0.0, accumulator = 0.0, now = 0.0;
        long frames = 0;
        while (now < seconds) {
            const double t0 = FloorThreadCpuMs();
            now += frameTime;
            accumulator += frameTime;
            while (accumulator >= step) {
                accumulator -= step;
                const float a = static_cast<float>(now * 0.6);
                hx_ = 10.0f * std::cos(a);
                hz_ = 10.0f * std::sin(a);
                Step(step);
            }
            sum += FloorThreadCpuMs() - t0;
            ++frames;
        }
        r.meanMs = frames > 0 ? sum / static_cast<double>(frames) : 0.0;
        for (size_t i = 0; i < n_; ++i) r.checksum += x_[i] + z_[i];
        return r;
    }

private:
    static constexpr float kCell = 4.0f * kRadius;

    int CellOf(float x, float z) const {
        const int cx = std::clamp(static_cast<int>((x + kHalfMap) / kCell), 0, cells_ - 1);
        const int cz = std::clamp(static_cast<int>((z + kHalfMap) / kCell), 0, cells_ - 1);
        return cz * cells_ + cx;
    }

    void Step(float dt) {
        // Steer and the distance check.
        for (size_t i = 0; i < n_; ++i) {
            const float dx = hx_ - x_[i], dz = hz_ - z_[i];
            const float d2 = dx * dx + dz * dz;
            if (d2 > kStop * kStop) {
                const float k = kSpeed / std::sqrt(d2);
                vx_[i] = dx * k;
                vz_[i] = dz * k;
            } else {
                vx_[i] = 0.0f;
                vz_[i] = 0.0f;
            }
        }
        // Counting sort by cell.
        std::fill(start_.begin(), start_.end(), 0);
        for (size_t i = 0; i < n_; ++i) {
            cellOf_[i] = CellOf(x_[i], z_[i]);
            ++start_[static_cast<size_t>(cellOf_[i]) + 1];
        }
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        fill_.assign(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < n_; ++i) order_[static_cast<size_t>(fill_[static_cast<size_t>(cellOf_[i])]++)] = static_cast<int>(i);
        // Separation: each pair once, its overlap turned into a parting velocity.
        const float reach = 2.0f * kRadius, share = 0.4f / dt;
        for (size_t i = 0; i < n_; ++i) {
            const int c = cellOf_[i], cx = c % cells_, cz = c / cells_;
            for (int oz = std::max(0, cz - 1); oz <= std::min(cells_ - 1, cz + 1); ++oz)
                for (int ox = std::max(0, cx - 1); ox <= std::min(cells_ - 1, cx + 1); ++ox) {
                    const size_t cell = static_cast<size_t>(oz * cells_ + ox);
                    for (int k = start_[cell]; k < start_[cell + 1]; ++k) {
                        const size_t j = static_cast<size_t>(order_[static_cast<size_t>(k)]);
                        if (j <= i) continue;
                        const float dx = x_[i] - x_[j], dz = z_[i] - z_[j];
                        const float d2 = dx * dx + dz * dz;
                        if (d2 >= reach * reach) continue;
                        const float d = std::sqrt(d2);
                        const float nx = d > 1e-6f ? dx / d : 1.0f, nz = d > 1e-6f ? dz / d : 0.0f;
                        const float push = 0.5f * (reach - d) * share;
                        vx_[i] += nx * push;
                        vz_[i] += nz * push;
                        vx_[j] -= nx * push;
                        vz_[j] -= nz * push;
                    }
                }
        }
        // Integration.
        for (size_t i = 0; i < n_; ++i) {
            x_[i] += vx_[i] * dt;
            z_[i] += vz_[i] * dt;
        }
    }

    size_t n_;
    int cells_ = 0;
    float hx_ = 0.0f, hz_ = 0.0f;
    std::vector<float> x_, z_, vx_, vz_;
    std::vector<int> order_, cellOf_, start_, fill_;
};

}  // namespace bench
