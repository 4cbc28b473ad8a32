/*
 * Plain functions on TVector pairs, each writing into a caller-given result and returning it, or
 * null when a pointer is missing. VecProject splits a vector into its parts along and across a
 * direction, and PointLineDistance builds on it.
 */
#include "chart/ChartVector.h"

#include <cmath>

TVector* VecSub(const TVector* a, const TVector* b, TVector* out) {
    if (!a || !b || !out) return nullptr;
    *out = {a->x - b->x, a->y - b->y};
    return out;
}

TVector* VecAdd(const TVector* a, const TVector* b, TVector* out) {
    if (!a || !b || !out) return nullptr;
    *out = {a->x + b->x, a->y + b->y};
    return out;
}

// Scales v itself in place and then copies it into out; with s equal to 0 neither is changed.
TVector* VecScale(TVector* v, double s, TVector* out) {
    if (!v || !out) return nullptr;
    if (s == 0) return out;
    v->x *= s;
    v->y *= s;
    *out = *v;
    return out;
}

TVector* VecCombine(const TVector* a, double b, double c, TVector* out) {
    if (!a || !out) return nullptr;
    const double v = a->x * b + a->y * c;
    *out = {v, v};
    return out;
}

double VecLengthSquared(const TVector* v) {
    return v ? v->x * v->x + v->y * v->y : 0.0;
}
double VecLength(const TVector* v) {
    return v ? std::sqrt(VecLengthSquared(v)) : 0.0;
}

TVector* VecNormalize(TVector* v) {
    if (!v) return nullptr;
    const double len = VecLength(v);
    if (len != 0) {
        v->x /= len;
        v->y /= len;
    }
    return v;
}

double VecDot(const TVector* a, const TVector* b) {
    return (a && b) ? a->x * b->x + a->y * b->y : 0.0;
}

TVector* VecPerpendicular(const TVector* v, TVector* out) {
    if (!v || !out) return nullptr;
    *out = {-v->y, v->x};
    return out;
}

// Both arguments are normalized in place, so the caller's vectors come back with length 1, or stay
// zero and give 0.
double VecCosAngle(TVector* a, TVector* b) {
    if (!a || !b) return 0.0;
    VecNormalize(a);
    VecNormalize(b);
    return VecDot(a, b);
}

TProjection* VecProject(const TVector* v, const TVector* d, TProjection* out) {
    if (!v || !d || !out) return nullptr;
    const double dd = VecDot(d, d);
    // A zero direction gives p of 0, so along is zero and across is the whole of v.
    const double p = dd != 0 ? VecDot(v, d) / dd : 0.0;
    out->along = {d->x * p, d->y * p};
    VecSub(v, &out->along, &out->across);
    out->alongLength = VecLength(&out->along);
    out->acrossLength = VecLength(&out->across);
    return out;
}

// For (0,0) and (1,1) out becomes -1, 1, 0: the line -x + y = 0, which both points satisfy.
bool VecLineFromPoints(double x1, double y1, double x2, double y2, double out[3]) {
    if (!out || (x1 == x2 && y1 == y2)) return false;
    out[0] = -(y2 - y1);
    out[1] = x2 - x1;
    out[2] = -(out[0] * x1 + out[1] * y1);
    return true;
}

bool VecIsPerpendicular(const TVector* a, const TVector* b) {
    return a && b && VecDot(a, b) == 0;
}

// Distance to the unbounded line through a and b, not to the segment: a (0,0), b (10,0), p (3,4)
// give across (0,4) and 4; when a equals b it is the distance from a.
double PointLineDistance(int ax, int ay, int bx, int by, int px, int py) {
    const TVector a{double(ax), double(ay)}, b{double(bx), double(by)}, p{double(px), double(py)};
    TVector ap, ab;
    VecSub(&p, &a, &ap);
    VecSub(&b, &a, &ab);
    TProjection proj;
    VecProject(&ap, &ab, &proj);
    return proj.acrossLength;
}
