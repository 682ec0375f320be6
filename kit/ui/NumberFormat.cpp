#include "kit/ui/NumberFormat.h"

#include <cstdio>
#include <limits>

namespace kit {

std::string FormatLongNumber(int64_t value) {
    // The magnitude as unsigned, so the most negative value has one too.
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    std::string sign = value < 0 ? "-" : "";
    if (magnitude < 10000) return sign + std::to_string(magnitude);
    static const char kUnits[] = {'K', 'M', 'B', 'T', 'Q'};
    uint64_t unit = 1000;
    size_t u = 0;
    while (u + 1 < sizeof(kUnits) && magnitude / unit >= 1000) {
        unit *= 1000;
        ++u;
    }
    uint64_t whole = magnitude / unit;
    // Digits after the point so that three significant digits show: 1.23, 12.3, 123.
    int decimals = whole >= 100 ? 0 : whole >= 10 ? 1 : 2;
    uint64_t scale = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    uint64_t fraction = (magnitude % unit) / (unit / scale);
    char buf[48];
    if (decimals == 0)
        std::snprintf(buf, sizeof buf, "%llu%c", static_cast<unsigned long long>(whole), kUnits[u]);
    else
        std::snprintf(buf, sizeof buf, "%llu.%0*llu%c", static_cast<unsigned long long>(whole), decimals,
                      static_cast<unsigned long long>(fraction), kUnits[u]);
    return sign + buf;
}

}  // namespace kit
