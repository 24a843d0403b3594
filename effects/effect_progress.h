#pragma once

#include <functional>
#include <stdexcept>

// Thrown out of an effect when its caller has asked it to stop.
class EffectCancelled : public std::runtime_error {
public:
    EffectCancelled()
        : std::runtime_error("cancelled") {}
};

// How a long effect tells how far it is and learns it should stop. Both may be left empty.
struct EffectProgress {
    std::function<void(double fraction)> report;
    std::function<bool()> cancelled;

    // Reports `fraction` (0 to 1) and throws EffectCancelled when asked to stop.
    void step(double fraction) const {
        if (cancelled && cancelled())
            throw EffectCancelled();
        if (report)
            report(fraction);
    }
    // The same for one part of a longer job, which runs from `from` to `to` of the whole.
    EffectProgress part(double from, double to) const {
        std::function<void(double)> scaled;
        if (report)
            scaled = [report = report, from, to](double f) {
                report(from + f * (to - from));
            };
        return {scaled, cancelled};
    }
};
