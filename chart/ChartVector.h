// 2-D vector operations on pairs of doubles, used by the curve's segment hit test. Each returns
// null or 0.0 when given a null pointer.
#pragma once

struct TVector {
    double x = 0.0;
    double y = 0.0;
};

// The projection of a vector on a direction: the part along it, the part across it, and both lengths.
struct TProjection {
    TVector along;
    TVector across;
    double alongLength = 0.0;
    double acrossLength = 0.0;
};

TVector* VecSub(const TVector* a, const TVector* b, TVector* out);
TVector* VecAdd(const TVector* a, const TVector* b, TVector* out);
TVector* VecScale(TVector* v, double s, TVector* out);
TVector* VecCombine(const TVector* a, double b, double c, TVector* out);
double VecLengthSquared(const TVector* v);
double VecLength(const TVector* v);
TVector* VecNormalize(TVector* v);
double VecDot(const TVector* a, const TVector* b);
TVector* VecPerpendicular(const TVector* v, TVector* out);
double VecCosAngle(TVector* a, TVector* b);
TProjection* VecProject(const TVector* v, const TVector* d, TProjection* out);
// The normal of the line through two points and its distance term; false when they coincide.
bool VecLineFromPoints(double x1, double y1, double x2, double y2, double out[3]);
bool VecIsPerpendicular(const TVector* a, const TVector* b);
double PointLineDistance(int ax, int ay, int bx, int by, int px, int py);
