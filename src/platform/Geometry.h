#pragma once

#include <algorithm>
#include <limits>

namespace qm::platform {

// Screen coordinates in points: origin at the bottom-left of the primary screen, y growing
// upwards. Front ends convert from their own coordinates at the edge.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    static Rect null() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {{inf, inf}, {0, 0}};
    }
    bool isNull() const { return origin.x == std::numeric_limits<double>::infinity(); }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width * 0.5; }
    double midY() const { return origin.y + size.height * 0.5; }

    // The unflipped mouse-in-rectangle test: the bottom edge is out, the top edge is in.
    bool containsMouse(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y > minY() && p.y <= maxY();
    }

    // Union where the null rectangle is the neutral element.
    Rect united(const Rect& other) const {
        if (isNull()) {
            return other;
        }
        if (other.isNull()) {
            return *this;
        }
        double x0 = std::min(minX(), other.minX());
        double y0 = std::min(minY(), other.minY());
        double x1 = std::max(maxX(), other.maxX());
        double y1 = std::max(maxY(), other.maxY());
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace qm::platform
